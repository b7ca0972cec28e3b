#include "platform/drivers/sdl/safe_insets.h"

namespace dg {

// A window on a desktop covers nothing of itself.
OutputInsets OutputSafeInsets() { return {}; }

}  // namespace dg
