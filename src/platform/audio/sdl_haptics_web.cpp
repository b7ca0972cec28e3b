// The page's vibration: the browser's vibration call, where it has one (phones' Chrome and
// Firefox; not Safari, nor desktops, where a vibration is simply not felt).
#include <emscripten.h>

#include "platform/audio/sdl_haptics.h"
#include "platform/log/log.h"

namespace dg {
namespace {

// The JavaScript inside EM_JS is not C++: the formatter would break its operators.
// clang-format off
EM_JS(int, dg_web_can_vibrate, (), { return typeof navigator !== "undefined" && "vibrate" in navigator ? 1 : 0; });

EM_JS(void, dg_web_vibrate, (int ms), {
  try {
    navigator.vibrate(ms);
  } catch (e) {
  }
});
// clang-format on

}  // namespace

SdlHaptics::SdlHaptics() {
  // device_ stands for "the browser can vibrate": no SDL device backs it here.
  static int marker = 0;
  if (dg_web_can_vibrate()) {
    device_ = &marker;
    log::Info("haptics: the browser's vibration");
  } else {
    log::Info("haptics: this browser cannot vibrate; vibration is off");
  }
}

SdlHaptics::~SdlHaptics() = default;

void SdlHaptics::Vibrate() {
  if (!device_ || !enabled()) return;
  dg_web_vibrate(static_cast<int>(kMilliseconds));
}

}  // namespace dg
