#pragma once
// LuckySpinPanel: the prize wheel. Every showing draws the prize (uniformly one of eight
// segments); a spin costs one watched rewarded video, after which the wheel turns to
// 1080 + 45 × id degrees in 3 seconds and, at 3.5 seconds, the panel closes and the prize
// is paid (a reward panel, or boost uses announced by a congratulation panel). The prize is
// owed from the commit that counts the spin's video (services/owed_rewards.h), so a kill
// while the wheel turns leaves it to the next start.
//
// From the seventh spin of an install on, every granted spin starts a one-minute cool-down
// ("SpinCoolingTime"), shown as a countdown with the spin button disabled; "SpinIndex"
// counts spins up to 6. Spins per day are counted under the day's key.
//
// Prize ids: services/spin_prize.h.
#include <cstdint>
#include <random>
#include <string>

#include "panels/base_panel.h"
#include "platform/engine/tween.h"
#include "platform/random/random_seeds.h"
#include "services/spin_prize.h"

namespace dg {

class Button;
class Image;
class RectTransform;
class Text;

class LuckySpinPanel final : public BasePanel {
 public:
  static constexpr int kSegments = SpinPrize::kSegments;
  static constexpr float kSpinSeconds = 3.0f;
  static constexpr float kPrizeAt = 3.5f;
  static constexpr float kExitDelaySeconds = 3.0f;
  static constexpr int kFreeSpins = 6;
  static constexpr double kCoolDownSeconds = 60.0;
  // The wheel's end angle for a prize: three full turns plus its segments.
  static float TargetAngle(int id) { return 1080.0f + 45.0f * static_cast<float>(id); }

  Button* _btnExit = nullptr;
  Button* _btnSpin = nullptr;
  Image* _imgVideo = nullptr;
  RectTransform* _tfSpin = nullptr;
  // The drawn segment, 0–7; −1 until the panel is first shown.
  int _iRewardID = -1;
  // The running spin.
  std::shared_ptr<Sequence> tween;
  Text* _txtPaypalShow = nullptr;
  Text* _txtDiamondShow = nullptr;
  // The cool-down countdown (named by the template).
  Text* _txtCountTime = nullptr;
  // Seconds of cool-down left; at or below 0 when none runs.
  double _iTime = 0;
  // What today still holds ("BG/SpinsLeft").
  Text* _txtSpinsLeft = nullptr;

  // The spins-left line for `spinIndex` spins so far (the stored "SpinIndex", which counts an
  // install's spins up to six and is never reset). The wheel has no daily cap, only a
  // minute's wait after each spin from the seventh on: "6 spins, then one a minute", and
  // once they are spent "One spin a minute".
  static std::string SpinsLeftText(int spinIndex);

  // Shows the panel with its exit button hidden for three seconds.
  void OpenPanel() override;
  void HidePanel() override;
  void TransitionAnimation() override {}

  // The spin button: asks for a video whose reward spins the wheel.
  void StartSpin();
  // Shows the exit button and makes the spin button pressable again.
  void OpenExit();
  // The spin video's reward: counts the spin, starts the cool-down from the seventh, counts
  // a watched video for the withdrawals and turns the wheel.
  void OnLuckySpinStart();
  void SetRewardID(int id) { _iRewardID = id; }
  // Makes the draws repeatable (tests).
  void SeedRandom(uint32_t seed) { random_.seed(seed); }

  void Deserialize(const ComponentData& data) override;
  // Finds the widgets and wires the buttons.
  void Awake() override;
  // Registers the balance texts.
  void Start() override;
  // Each showing: draws the prize and reads the cool-down.
  void OnEnable() override;
  void OnDisable() override;
  // Counts a running cool-down down; gives the buttons back when a spin's video closed
  // without paying.
  void Update() override;

 private:
  void DelayExitInvoke();
  // The wheel has stopped: closes the wheel and pays the owed prize.
  void PayPrize();
  // The panel that shows a paid prize: its reward panel, or the boost's congratulation.
  void OpenPrizePanel(const SpinPrize& prize);
  void EndCoolDown();
  void ShowCountdown(bool shown);
  // The cool-down left as "mm:ss", never below zero.
  void ShowTimeLeft();
  bool Spinning() const;

  // A spin is waiting for its video (from the press until the video pays or is not there).
  bool spinRequested_ = false;
  int lastTickEdge_ = 0;  // the wheel's last prize edge that ticked

  std::mt19937 random_{RandomSeeds::Next()};
};

}  // namespace dg
