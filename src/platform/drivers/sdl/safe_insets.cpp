#include "platform/drivers/sdl/safe_insets.h"

namespace dg {

// A window on a desktop covers nothing of itself.
bool ReadOutputSafeInsets(OutputInsets& out) {
  out = {};
  return true;
}

}  // namespace dg
