#include "platform/render/safe_insets.h"

namespace dg {

// A window on a desktop covers nothing of itself.
OutputInsets OutputSafeInsets() { return {}; }

}  // namespace dg
