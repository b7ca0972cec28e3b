#pragma once
// IAds: the base of ad-service components. Its one operation sets the service up.
#include "platform/engine/component.h"

namespace dg {

class IAds : public Component {
 public:
  // Sets up the ad SDK and starts the first loads. Called on the main thread when the
  // service is created (and again by the ad test panel); the base does nothing.
  virtual void Initialize() {}
};

}  // namespace dg
