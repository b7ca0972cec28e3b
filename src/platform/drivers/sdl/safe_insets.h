#pragma once
// The output's safe area (OutputInsets, engine/frame/viewport.h): a desktop window has
// none; the page reads the browser's env(safe-area-inset-*) (safe_insets_web.cpp).
#include "platform/engine/frame/viewport.h"

namespace dg {

// The insets into `out`; false while they cannot be measured yet (the page before its
// canvas is laid out), so the caller asks again later.
bool ReadOutputSafeInsets(OutputInsets& out);

}  // namespace dg
