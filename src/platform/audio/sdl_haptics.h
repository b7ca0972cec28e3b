#pragma once
// Vibration through SDL's haptic API: a short rumble on the first device that has one.
// Without such a device it logs one line and does nothing. Let it go before SDL_Quit.
#include "platform/audio/haptics.h"

namespace dg {

class SdlHaptics final : public Haptics {
 public:
  static constexpr float kStrength = 0.6f;
  static constexpr unsigned kMilliseconds = 150;

  SdlHaptics();
  ~SdlHaptics() override;
  SdlHaptics(const SdlHaptics&) = delete;
  SdlHaptics& operator=(const SdlHaptics&) = delete;

  void Vibrate() override;
  // True when a rumble device is open.
  bool ready() const { return device_ != nullptr; }

 private:
  void* device_ = nullptr;  // SDL_Haptic*, kept opaque so no SDL header leaks out
  bool subsystem_ = false;
  bool playFailed_ = false;
};

}  // namespace dg
