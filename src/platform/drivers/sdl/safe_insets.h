#pragma once
// The output's safe area (OutputInsets, engine/frame/viewport.h): a desktop window has
// none; the page reads the browser's env(safe-area-inset-*) (safe_insets_web.cpp).
#include "platform/engine/frame/viewport.h"

namespace dg {

OutputInsets OutputSafeInsets();

}  // namespace dg
