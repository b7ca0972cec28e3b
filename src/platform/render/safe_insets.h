#pragma once
// The output's safe area: how many output pixels at each edge a phone's notch, status bar
// or home indicator covers. A desktop window has none; the page reads the browser's
// env(safe-area-inset-*) (safe_insets_web.cpp).

namespace dg {

struct OutputInsets {
  int top = 0, bottom = 0, left = 0, right = 0;
};

OutputInsets OutputSafeInsets();

}  // namespace dg
