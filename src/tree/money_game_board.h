#pragma once
// MoneyGameBoard: the money tree on the game screen ("Main/MoneyTree").
//
// A tap on "GetMoney" pays CurMoneyStandard diamonds (plus the captured payout while the
// double boost runs), plays the tree's "tap" animation and floats "$<amount>" up from
// TreePos. "Upgrade" buys +1 payout; every tenth payout the tree is replaced by the next
// of twenty stages ("Prefabs/FrondTree/tree1" … "tree20"). While the server switch is on,
// taps also fill the four-stage PayPal bar ("Paypal"); each stage reached opens the PayPal
// reward panel — at once in play with nothing open, otherwise (a boost tapping under the
// start menu, another panel or a video, or the auto boost running) as soon as the player is
// back in play with no panel open and no auto boost; the stages reached meanwhile open that
// one panel. Every 3 seconds of play the tree stamps the UTC time under "LastTime",
// from which the main screen pays offline earnings on the next start.
//
// The two boosts: "AutoClick" taps the tree twice a second for 30 seconds, "ClickDouble"
// adds the payout captured at its start to every tap for 120 seconds and counts each tap
// twice on the PayPal bar. Each spends a free use; with none left the button opens the
// boost's offer panel, whose video starts the boost without touching the stock.
//
// Loading order: the tree starts before the main screen (ExecutionOrder -100, the main
// screen uses 0), so the payout is loaded from the store before the main screen pays the
// offline earnings with it.
//
// Scene fields (from the template): TreePos, TreeParent, PaypalRward. The children it
// looks up by path are listed in money_game_board.cpp. Main thread only.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/routine.h"
#include "platform/engine/tween.h"
#include "services/game_data.h"

namespace dg {

class AnimationState;
class Button;
class Image;
class RectTransform;
class Slider;
class Text;

class MoneyGameBoard final : public Component {
 public:
  // Starts (loads the payout) before the main screen, which pays offline earnings at 0.
  static constexpr int kExecutionOrder = -100;
  // Seconds of play between two "LastTime" stamps.
  static constexpr float kStampSeconds = 3.0f;
  // The auto boost: a tap every half second, for 30 seconds (61 taps).
  static constexpr float kAutoSeconds = 30.0f;
  static constexpr float kAutoTapSeconds = 0.5f;
  // The double boost lasts 120 seconds; the rainbow fills in one.
  static constexpr int kDoubleSeconds = 120;
  static constexpr float kRainbowFillSeconds = 1.0f;
  // Above this the cost of an upgrade rises by a fixed step instead of reading the table.
  static constexpr int kTablePayoutLimit = 30;
  static constexpr int kCostStepAfterTable = 72;
  // Defaults of a fresh install.
  static constexpr int kDefaultPayout = 2;
  static constexpr int kDefaultCost = 12;
  static constexpr int kDefaultBoostUses = 3;

  // The scene's tree; nullptr when none exists.
  static MoneyGameBoard* Instance() { return Instance_; }

  // ---- Set with the scene ----
  RectTransform* TreePos = nullptr;     // where floating amounts start
  RectTransform* TreeParent = nullptr;  // parent of the tree object
  std::vector<Image*> PaypalRward;      // the four PayPal stage markers, in bar order
  UpgradeData Upgrade;                  // the upgrade table ("Data/UpgradeData")

  // ---- The tree ----
  // A tap (wired to "GetMoney"; also each automatic tap): counts toward the PayPal bar
  // while the switch is on, then pays.
  void TouchGetMoney();
  // Pays one tap: animation, diamonds, floating amount.
  void MoneyUp();
  // Buys one upgrade (wired to "Upgrade"), or shows "You don't have enough diamonds".
  void TouchUpgrade();
  // Creates the tree for the current payout under TreeParent, remembers it in _goTree and
  // returns its animation state (nullptr, logged, when the template cannot be made).
  AnimationState* MakeTree();
  // Replaces the tree by the one for the current payout, idling.
  void ChangeTree();

  // ---- The boosts ----
  // "AutoClick": spends a use and starts the auto boost, or opens AutoEarnPanel at 0.
  void OpenAutoEarn();
  // "ClickDouble": spends a use and starts the double boost, or opens ClickDoublePanel.
  void OpenClickDouble();
  // Ask for a rewarded video whose reward starts the boost (the offer panels call these).
  void OnEventHandler_AutoGetMoney();
  void OnEventHandler_DoubleGetMoney();
  // Start a boost now. A boost that is already running starts over from its beginning,
  // so a second paid video is never lost.
  void StartAutoBoost();
  void StartDoubleBoost();

  // ---- Texts and rules ----
  // The cost text: below 1000 the integer, from 1000 on "<cost/1000 with two decimals>k".
  static std::string FormatUpgradeCost(int cost);
  // "Prefabs/FrondTree/tree<stage>" for a payout: stage payout / 10 + 1, tree20 from 190.
  static std::string TreeTemplatePath(int payout);

  // ---- State, for the screen and tests ----
  int tempMoney() const { return _tempMoney; }
  int paypalClickIndex() const { return _iPaypalClickIndex; }
  int paypalIndex() const { return _iPaypalIndex; }
  bool paypalRewardWaiting() const { return paypalRewardWaiting_; }
  GameObject* tree() const { return _goTree.get(); }
  AnimationState* treeAnimation() const { return _goTree ? _mechaArmatureComp : nullptr; }
  bool autoBoostRunning() const { return autoRunning_; }
  bool doubleBoostRunning() const { return doubleRunning_; }
  // True in play with no panel, video or video wait on screen and no auto boost running:
  // when a reward panel may open, and the lesson may point at the tree.
  bool RewardPanelMayOpen() const;

  // ---- Component ----
  int ExecutionOrder() const override { return kExecutionOrder; }
  void Deserialize(const ComponentData& data) override;
  // Publishes Instance, finds the children, loads the table, wires the buttons, loads the
  // boost counters.
  void Awake() override;
  // Registers the counter texts, loads payout, cost and PayPal stage, creates the tree.
  void Start() override;
  // Opens a waiting PayPal reward when it may; counts toward the next "LastTime" stamp.
  void Update() override;
  // A hidden tree stops its boosts (its routines end with it): the buttons come back.
  void OnDisable() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

 private:
  Routine AutoGetMoney();
  Routine DoubleGetMoneyTime();
  void FindChildren();
  void WireButtons();
  void LoadBoostCounters();
  void LoadTreeState();
  void ShowPayout(int payout);
  void ShowCost(int cost);
  // The cost of the next upgrade once the payout is `after`, the current cost `current`:
  // the table's entry up to payout 30, then 72 more per step.
  int NextUpgradeCost(int after, int current) const;
  // The cost of the upgrade after reaching `payout` by the table rule (fallback for a
  // missing table entry or a damaged stored cost).
  int CostForPayout(int payout) const;
  void CountPaypalTap();
  // Opens the PayPal reward of the stages reached, if one waits and it may open now.
  void OfferWaitingPaypalReward();
  void SetPaypalBar();
  void TintMarker(int index, bool reached);
  void FloatAmount(int amount);
  void EndAutoBoost();
  void EndDoubleBoost();

  static inline MoneyGameBoard* Instance_ = nullptr;

  Button* _btnGetMoney = nullptr;
  RectTransform* _tfStandardMoneyPool = nullptr;
  Button* _btnUpgrade = nullptr;
  Text* _txtGetStandardMoney = nullptr;
  int payoutFontSize_ = 0;  // the per-tap text's size in the template, for short values
  static constexpr int kLongPayoutFontSize = 22;
  Text* _txtUpgradeStandardMoney = nullptr;
  Slider* _goPaypal = nullptr;
  Button* _btnAutoGetMoney = nullptr;
  Button* _btnDoubleGetMoney = nullptr;
  Text* _txtAutoClickCount = nullptr;
  Text* _txtDoubleClickCount = nullptr;
  Text* _txtRainTime = nullptr;
  Text* _txtRainbowTime = nullptr;
  Image* _imgRainbow = nullptr;
  GameObject* autoBadge_ = nullptr;    // "TimeBG (1)"
  GameObject* doubleBadge_ = nullptr;  // "TimeBG"

  ObjectRef _goTree;
  AnimationState* _mechaArmatureComp = nullptr;
  int _tempMoney = 0;
  int _iPaypalClickIndex = 0;
  int _iPaypalIndex = 0;
  bool paypalRewardWaiting_ = false;  // a stage was reached and its reward panel has not opened yet
  float time = 0;

  bool autoRunning_ = false;
  bool doubleRunning_ = false;
  RoutineId autoRoutine_ = 0;
  RoutineId doubleRoutine_ = 0;
  TweenPtr rainbowFill_;
};

}  // namespace dg
