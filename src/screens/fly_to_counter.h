#pragma once
// The claim animation of the reward panels: five icons fly from the panel to a balance
// counter of the main screen, a tenth of a second apart, one second each, and the balance
// is credited when the last one arrives (1.4 seconds after the start).
//
// The icons live in a container of the scene ("Canvas/Pools/…"), not in the panel, so
// they keep flying after the panel has closed; each is destroyed when it arrives.
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/math.h"

namespace dg {

class GameObject;
class RectTransform;
class Sequence;
class World;

struct FlyToCounter {
  static constexpr int kIcons = 5;
  static constexpr float kSpacingSeconds = 0.1f;
  static constexpr float kFlightSeconds = 1.0f;
  // When the last icon lands.
  static constexpr float kTotalSeconds = (kIcons - 1) * kSpacingSeconds + kFlightSeconds;

  // Starts the flight of icons made from `iconTemplate` ("Prefabs/Paypal") under
  // `container` from the world position `from` to where `target` is now; `credit` runs
  // when the sequence completes. A missing container, template or target is logged; the
  // credit still runs after kTotalSeconds, so a reward is never lost to a scene fault.
  static std::shared_ptr<Sequence> Start(World& world, const std::string& iconTemplate, GameObject* container,
                                         Vec3 from, const RectTransform* target, std::function<void()> credit);
};

}  // namespace dg
