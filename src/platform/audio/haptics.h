#pragma once
// The device's vibration. Main thread only.

namespace dg {

class Haptics {
 public:
  virtual ~Haptics() = default;

  // One short vibration. Without a vibration device it does nothing; never fails.
  virtual void Vibrate() = 0;
};

}  // namespace dg
