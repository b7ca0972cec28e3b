#pragma once
// The device's vibration. Main thread only.

namespace dg {

class Haptics {
 public:
  virtual ~Haptics() = default;

  // One short vibration. Without a vibration device, or while switched off, it does
  // nothing; never fails.
  virtual void Vibrate() = 0;

  // Off: Vibrate does nothing until switched on again (the player's own switch).
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool enabled() const { return enabled_; }

 private:
  bool enabled_ = true;
};

}  // namespace dg
