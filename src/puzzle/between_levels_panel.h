#pragma once
// BetweenLevelsPanel: the level-complete banner. It stays active and slides: in to the centre
// when opened, back to where it first was when hidden. Opening settles the level's
// diamonds (the pending "+n" part of the balance displays goes away).
//
// Given a finish (Present), it reads "Level N complete" (a daily puzzle: "Daily puzzle
// complete"), counts the diamonds the finish gave up from 0 over kCountSeconds of game time,
// lights as many of its three stars as the finish earned (a daily puzzle shows its streak
// instead) and runs the caller's "Next" or "Home" once, after closing itself. Its dark
// backdrop covers the whole screen, so no tap meant for the screen under it gets through.
// Without a finish, "Continue" resumes play and "Home" goes to the menu.
#include <functional>

#include "core/game_state_id.h"
#include "panels/base_panel.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/tween.h"

namespace dg {

class Button;
class Image;
class Text;

// What a finish gave, as the banner shows it.
struct LevelFinish {
  enum class Kind { Level, Replay, Daily };
  Kind kind = Kind::Level;
  int level = 0;     // the level finished (not for a daily puzzle)
  int diamonds = 0;  // what the finish gave: the level's picked diamonds, the day's reward
  int stars = 0;     // 0-3 (a skipped level: 0)
  int streak = 0;    // a daily puzzle: days in a row now
};

class BetweenLevelsPanel final : public BasePanel {
 public:
  static constexpr float kSlideSeconds = 1.0f;
  // The diamonds count up over this long, starting when the banner opens.
  static constexpr float kCountSeconds = 0.8f;

  Button* _btnContinue = nullptr;
  Button* _btnHome = nullptr;
  // The local position the panel had when it first became active (off screen).
  Vec3 _v3OriginPos{};

  void OpenPanel() override;
  void HidePanel() override;

  // Shows `finish`; "Continue" (NEXT) runs `onNext`, "Home" runs `onHome`, each after the
  // banner has closed, and only the first press of either counts.
  void Present(const LevelFinish& finish, std::function<void()> onNext, std::function<void()> onHome);
  // The finish's choice was made elsewhere (the banner's time ran out): no press runs it now.
  void Withdraw();
  // The diamonds the count shows now.
  int countedDiamonds() const { return shownDiamonds_; }

  // Records the origin, finds the texts and stars, wires "Continue" and "Home".
  void Awake() override;
  // Counts the diamonds up.
  void Update() override;

 private:
  // Starts a slide to `local`, ending any slide still under way.
  void SlideTo(Vec3 local);
  void ShowCount(int diamonds);
  // Closes the banner and runs `then` (the finish's choice), or does `fallback` without one.
  void Leave(std::function<void()>& then, State fallback);

  TweenPtr slide_;
  Text* title_ = nullptr;
  Text* message_ = nullptr;
  Text* diamonds_ = nullptr;
  Image* stars_[3] = {nullptr, nullptr, nullptr};
  GameObject* starRow_ = nullptr;
  std::function<void()> onNext_, onHome_;
  // Plain: opened without a finish; Presented: showing one; Left: its choice was taken (the
  // banner slides away and takes no second press until it opens again).
  enum class Mode { Plain, Presented, Left };
  Mode mode_ = Mode::Plain;
  int targetDiamonds_ = 0;
  int shownDiamonds_ = 0;
  float counted_ = 0;
};

}  // namespace dg
