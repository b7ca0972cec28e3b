#pragma once
// BetweenLevelsPanel: the level-complete panel. It stays active and slides: in to the centre
// when opened, back to where it first was when hidden. Opening settles the level's
// diamonds (the pending "+n" part of the balance displays goes away).
#include "panels/base_panel.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/tween.h"

namespace dg {

class Button;

class BetweenLevelsPanel final : public BasePanel {
 public:
  static constexpr float kSlideSeconds = 1.0f;

  Button* _btnContinue = nullptr;
  Button* _btnHome = nullptr;
  // The local position the panel had when it first became active (off screen).
  Vec3 _v3OriginPos{};

  void OpenPanel() override;
  void HidePanel() override;

  // Records the origin, finds and wires "Continue" (play on) and "Home" (the menu).
  void Awake() override;

 private:
  // Starts a slide to `local`, ending any slide still under way.
  void SlideTo(Vec3 local);
  TweenPtr slide_;
};

}  // namespace dg
