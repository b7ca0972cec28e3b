// The page's safe area: index.html keeps an invisible element "#safe-area" padded by
// env(safe-area-inset-*) (with viewport-fit=cover the page covers the whole screen); its
// computed padding in CSS pixels, times the canvas's pixels per CSS pixel, is the inset.
#include <emscripten.h>

#include "platform/drivers/sdl/safe_insets.h"

namespace dg {
namespace {

// The JavaScript inside EM_JS is not C++: the formatter would break its operators.
// clang-format off
EM_JS(int, dg_web_safe_inset, (int edge), {
  var probe = document.getElementById("safe-area");
  var canvas = Module["canvas"];
  if (!probe || !canvas || !canvas.clientWidth) return -1;
  var style = getComputedStyle(probe);
  var css = parseFloat([style.paddingTop, style.paddingBottom, style.paddingLeft, style.paddingRight][edge]) || 0;
  return Math.round(css * canvas.width / canvas.clientWidth);
});
// clang-format on

}  // namespace

bool ReadOutputSafeInsets(OutputInsets& out) {
  const int top = dg_web_safe_inset(0);
  if (top < 0) return false;
  out = {top, dg_web_safe_inset(1), dg_web_safe_inset(2), dg_web_safe_inset(3)};
  return true;
}

}  // namespace dg
