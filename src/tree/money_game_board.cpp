/*
 * Runs the tapping game around the money tree: a tap pays diamonds and moves the PayPal bar, an
 * upgrade raises the payout and the next price, and two timed boosts tap automatically or double.
 * Awake finds and wires the widgets, Start restores stored progress and makes the tree, and Update
 * retries a held PayPal reward and stamps the time. Button taps and automatic taps share
 * TouchGetMoney. Payout and price are kept in the wallet, while _tempMoney and the two running
 * flags carry the boosts' state to the taps and to the check that lets a reward panel open.
 */
#include "tree/money_game_board.h"

#include "core/game_clips.h"
#include "services/audio_manager.h"

#include <algorithm>
#include <cstdio>

#include "ads/mediation_ads.h"
#include "core/seams.h"
#include "panels/loading_panel.h"
#include "panels/panel_manager.h"
#include "platform/locale/catalogue.h"
#include "platform/engine/component_data.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/resources.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/find_widget.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/skeleton_animation.h"
#include "platform/engine/ui/slider.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/ui_tweens.h"
#include "services/cash_out_switch.h"
#include "services/display_settings.h"
#include "services/game_service.h"
#include "services/player_service.h"
#include "services/saved_game.h"
#include "services/tree_progress.h"
#include "tree/boost_offer_panel.h"
#include "services/number_format.h"

namespace dg {

namespace {

// Children of "MoneyTree".
constexpr const char* kGetMoney = "GetMoney";
constexpr const char* kMoneyPool = "MoneyPool";
constexpr const char* kUpgrade = "Upgrade";
constexpr const char* kMoneyStandard = "Upgrade/MoneyStandard";
constexpr const char* kUpgradeNeedMoney = "Upgrade/UpgradeNeedMoney";
constexpr const char* kPaypalBar = "Paypal";
constexpr const char* kAutoClick = "AutoClick";
constexpr const char* kAutoClickCount = "AutoClick/Badge/Count";
constexpr const char* kClickDouble = "ClickDouble";
constexpr const char* kClickDoubleCount = "ClickDouble/Badge/Count";
// The numbered badge belongs to the auto boost and the plain one to the double boost; their texts
// are _txtRainTime and _txtRainbowTime, in that order.
constexpr const char* kAutoTimer = "TimeBG (1)";
constexpr const char* kDoubleTimer = "TimeBG";
constexpr const char* kRainbow = "Rainbow";

constexpr const char* kFloatingAmount = "Prefabs/CurStandardMoneyShow";
constexpr const char* kTreePathPrefix = "Prefabs/FrondTree/tree";
constexpr int kLastStage = 20;
// 190 / 10 + 1 is 20, so the division in TreeTemplatePath meets kLastStage exactly where the cap
// takes over.
constexpr int kLastStagePayout = 190;
// How far (local y, in the pool) a floating amount rises, and in how long.
constexpr float kFloatRiseY = 70.0f;
constexpr float kFloatSeconds = 1.0f;
// The PayPal bar: five counted taps per stage, four stages.
constexpr int kTapsPerStage = 5;
constexpr int kLastStageIndex = 2;  // the index after which the cycle starts over
constexpr float kStageShare = 0.25f;

// Upgrades cost diamonds: the tip names them.
constexpr const char* kNotEnoughMoney = N_("You don't have enough diamonds");

constexpr const char* kBoard = "MoneyGameBoard";

// The first text under a badge object ("TimeBG/Text").
Text* TextUnder(GameObject* o, const char* path) {
  Text* t = o ? o->GetComponentInChildren<Text>(true) : nullptr;
  if (!t) log::Error(std::string("MoneyGameBoard: no text under \"") + path + "\"");
  return t;
}

// This helper and the two after it accept null: a widget that was not found is skipped and the
// rest of the board keeps working.
void SetText(Text* t, std::string text) {
  if (t) t->SetText(std::move(text));
}

void SetInteractable(Button* b, bool on) {
  if (b) b->SetInteractable(on);
}

void SetShown(GameObject* o, bool shown) {
  if (o) o->SetActive(shown);
}

}  // namespace

// ---------------------------------------------------------------- texts and rules

std::string MoneyGameBoard::FormatUpgradeCost(int cost) { return NumberFormat::Shown().Compact(cost); }

// Every ten payouts bring a new tree: 9 gives 9 / 10 + 1 = tree1, 37 gives tree4, and 190 or more
// stays at tree20.
std::string MoneyGameBoard::TreeTemplatePath(int payout) {
  int stage = payout >= kLastStagePayout ? kLastStage : payout / 10 + 1;
  // A payout below 0 only comes from a damaged store; it keeps the first tree.
  if (stage < 1) stage = 1;
  return kTreePathPrefix + std::to_string(stage);
}

// Works out a price from the payout alone, for when the stored price is unusable; NextUpgradeCost
// instead builds on the price now in force. Table entry 0 belongs to kDefaultPayout, and a payout
// past kTablePayoutLimit takes the limit's entry plus one kCostStepAfterTable for each payout
// beyond it.
int MoneyGameBoard::CostForPayout(int payout) const {
  const auto& table = Upgrade.LevelProperties_;
  if (payout <= kDefaultPayout) return kDefaultCost;
  int entry = std::min(payout, kTablePayoutLimit) - kDefaultPayout;
  int cost = entry < static_cast<int>(table.size()) ? table[static_cast<size_t>(entry)].UpgradeStandard : kDefaultCost;
  if (payout > kTablePayoutLimit) cost = SaturatingAdd(cost, (payout - kTablePayoutLimit) * kCostStepAfterTable);
  return cost;
}

// ---------------------------------------------------------------- lifecycle

void MoneyGameBoard::Deserialize(const ComponentData& d) {
  d.Ref("TreePos", TreePos);
  d.Ref("TreeParent", TreeParent);
  d.RefList("PaypalRward", PaypalRward);
}

void MoneyGameBoard::Awake() {
  Instance_ = this;
  FindChildren();
  if (auto table = LoadUpgradeData(world().resources())) Upgrade = std::move(*table);
  else log::Error("MoneyGameBoard: no upgrade table at \"Data/UpgradeData\"; upgrades use the first cost");
  // Has to follow FindChildren, because a button whose pointer is still null gets no listener.
  WireButtons();
  LoadBoostCounters();
}

void MoneyGameBoard::FindChildren() {
  GameObject& root = gameObject();
  _btnGetMoney = FindWidget<Button>(root, kGetMoney, kBoard);
  GameObject* pool = root.Find(kMoneyPool);
  _tfStandardMoneyPool = pool ? &pool->transform() : nullptr;
  if (!pool) log::Error("MoneyGameBoard: no \"" + root.Path() + "/" + kMoneyPool + "\" for the floating amounts");
  _btnUpgrade = FindWidget<Button>(root, kUpgrade, kBoard);
  _txtGetStandardMoney = FindWidget<Text>(root, kMoneyStandard, kBoard);
  _txtUpgradeStandardMoney = FindWidget<Text>(root, kUpgradeNeedMoney, kBoard);
  _goPaypal = FindWidget<Slider>(root, kPaypalBar, kBoard);
  _btnAutoGetMoney = FindWidget<Button>(root, kAutoClick, kBoard);
  _btnDoubleGetMoney = FindWidget<Button>(root, kClickDouble, kBoard);
  _txtAutoClickCount = FindWidget<Text>(root, kAutoClickCount, kBoard);
  _txtDoubleClickCount = FindWidget<Text>(root, kClickDoubleCount, kBoard);
  // The two badges are not checked here: TextUnder logs the path when the object or its text is
  // absent.
  autoBadge_ = root.Find(kAutoTimer);
  doubleBadge_ = root.Find(kDoubleTimer);
  _txtRainTime = TextUnder(autoBadge_, kAutoTimer);
  _txtRainbowTime = TextUnder(doubleBadge_, kDoubleTimer);
  _imgRainbow = FindWidget<Image>(root, kRainbow, kBoard);
  if (!TreeParent) log::Error("MoneyGameBoard: TreeParent is not set; the tree is made under \"" + root.Path() + "\"");
  if (!TreePos) log::Error("MoneyGameBoard: TreePos is not set; amounts float up from the tree's centre");
  if (PaypalRward.size() < 4)
    log::Error("MoneyGameBoard: the PayPal bar has " + std::to_string(PaypalRward.size()) +
               " stage markers, 4 expected");
}

void MoneyGameBoard::WireButtons() {
  if (_btnGetMoney) _btnGetMoney->AddListener([this] { TouchGetMoney(); });
  if (_btnUpgrade) _btnUpgrade->AddListener([this] { TouchUpgrade(); });
  if (_btnAutoGetMoney) _btnAutoGetMoney->AddListener([this] { OpenAutoEarn(); });
  if (_btnDoubleGetMoney) _btnDoubleGetMoney->AddListener([this] { OpenClickDouble(); });
}

void MoneyGameBoard::LoadBoostCounters() { PlayerService::Instance()->LoadBoostCounters(kDefaultBoostUses); }

void MoneyGameBoard::Start() {
  PlayerService* wallet = PlayerService::Instance();
  if (auto l = boost_offer::CountText(_txtAutoClickCount)) wallet->AutoClickAddListener(std::move(l));
  if (auto l = boost_offer::CountText(_txtDoubleClickCount)) wallet->DoubleClickAddListener(std::move(l));
  // Must come before MakeTree, which picks the template from the payout this puts into the wallet.
  LoadTreeState();

  _mechaArmatureComp = MakeTree();
  if (_mechaArmatureComp) _mechaArmatureComp->SetAnimation(0, "idle", true);

  SetShown(autoBadge_, false);
  SetShown(doubleBadge_, false);
  if (_imgRainbow) _imgRainbow->gameObject().SetActive(false);

  _iPaypalIndex = tree_progress::StoredPaypalStage();
  // -1 means no stage reached yet. CountPaypalTap turns 3 back into -1 before storing, so it never
  // writes a value outside this range.
  if (_iPaypalIndex < -1 || _iPaypalIndex > kLastStageIndex) {
    log::Warning("MoneyGameBoard: stored \"PaypalIndex\" " + std::to_string(_iPaypalIndex) +
                 " is not a stage (-1 to 2); the bar starts from stage 0");
    _iPaypalIndex = 0;
  }
  // The index is the last stage reached, so a stored 1 greys markers 0 and 1 and leaves the others
  // white.
  for (int i = 0; i < static_cast<int>(PaypalRward.size()); ++i) TintMarker(i, i <= _iPaypalIndex);
  const bool shown = CashOutSwitch::IsOn();
  if (_goPaypal) _goPaypal->gameObject().SetActive(shown);
  if (shown) SetPaypalBar();
}

void MoneyGameBoard::LoadTreeState() {
  PlayerService* wallet = PlayerService::Instance();
  int payout = tree_progress::StoredPayout(kDefaultPayout);
  if (payout < 1) {
    // Only a damaged store holds this: a tap would pay nothing or take diamonds away.
    log::Warning("MoneyGameBoard: stored \"MoneyStandard\" " + std::to_string(payout) + " is below 1; using " +
                 std::to_string(kDefaultPayout));
    payout = kDefaultPayout;
  }
  wallet->SetTapPayout(payout);
  ShowPayout(payout);

  int cost = tree_progress::StoredCost(kDefaultCost);
  if (cost < 1) {
    // Uses the payout after its own repair above, so a price is found even when both stored values
    // are unusable.
    int rule = CostForPayout(payout);
    log::Warning("MoneyGameBoard: stored \"CurUpgradeStandard\" " + std::to_string(cost) +
                 " is not a price; using the cost for payout " + std::to_string(payout) + ", " + std::to_string(rule));
    cost = rule;
  }
  wallet->SetUpgradeCost(cost);
  ShowCost(cost);
}

void MoneyGameBoard::Update() {
  // Tried every frame, since nothing tells the board when the last obstacle to the reward panel
  // has gone.
  OfferWaitingPaypalReward();
  time += world().deltaTime();
  if (time > kStampSeconds) {
    // Restarts from zero, so the part of the frame beyond kStampSeconds is not carried into the
    // next interval.
    time = 0;
    tree_progress::StampNow();
  }
}

void MoneyGameBoard::OnDisable() {
  // The engine ends this object's routines with it; a boost must not stay half on.
  if (autoRunning_) EndAutoBoost();
  // Without this _tempMoney would stay set and the button disabled, with no routine left to reset
  // them.
  if (doubleRunning_) EndDoubleBoost();
}

void MoneyGameBoard::OnDestroy() {
  // Another board may have taken over Instance_ in its own Awake before this one is destroyed; its
  // pointer must survive.
  if (Instance_ == this) Instance_ = nullptr;
}

// ---------------------------------------------------------------- taps

void MoneyGameBoard::TouchGetMoney() {
  // The PayPal stage a tap reaches and the diamonds it pays commit as one.
  saved_game::InOneCommit([this] {
    // Automatic taps arrive here too, so they advance the bar as a finger does. With the switch
    // off the stage stands still and only diamonds are paid.
    if (CashOutSwitch::IsOn()) CountPaypalTap();
    MoneyUp();
  });
}

void MoneyGameBoard::CountPaypalTap() {
  // _tempMoney is nonzero during the double boost, when a tap counts twice. From 0 the count goes
  // 2, 4, 6, so three double taps finish a stage that takes five single ones.
  _iPaypalClickIndex += _tempMoney != 0 ? 2 : 1;
  if (_iPaypalClickIndex > kTapsPerStage - 1) {
    _iPaypalClickIndex = 0;  // a double tap over the line drops the excess
    ++_iPaypalIndex;
    TintMarker(_iPaypalIndex, true);
    // The fourth stage moves the index from 2 to 3: all markers turn white and the index becomes
    // -1, which SetPaypalBar draws as an empty bar.
    if (_iPaypalIndex > kLastStageIndex) {
      for (int i = 0; i < static_cast<int>(PaypalRward.size()); ++i) TintMarker(i, false);
      _iPaypalIndex = -1;
    }
    // Only the stage is stored here, not the taps counted within it, so Start has just the stage
    // to restore.
    tree_progress::StorePaypalStage(_iPaypalIndex);
    // Stages reached while a reward waits are that one reward, as a showing panel used to
    // take them in by drawing its offer again.
    paypalRewardWaiting_ = true;
    // Opens the reward at once if the player is free to see it; otherwise the flag stays set and
    // Update tries again.
    OfferWaitingPaypalReward();
  }
  SetPaypalBar();
}

bool MoneyGameBoard::RewardPanelMayOpen() const {
  // Boost taps go on under the start menu, under other panels (the level's reward among
  // them) and under a video: a stage reached there waits for the player to be back in play.
  // (A tree without the game scene's state machine has no menu or level to wait for.)
  std::optional<State> state = CurrentGameState();
  if (state && *state != State::GameState) return false;
  if (MediationAds::VideoShowing()) return false;
  // The 30 seconds of AUTO a video paid for are not spent behind popups: the stages it
  // reaches wait, as one reward, until it ends.
  if (autoRunning_) return false;
  PanelManager* panels = PanelManager::Instance();
  const LoadingPanel* loading = panels->loadingPanel();
  // A loading panel that exists but is hidden does not hold the reward back.
  if (loading && loading->gameObject().activeInHierarchy()) return false;
  return panels->TopPanel() == nullptr;
}

void MoneyGameBoard::OfferWaitingPaypalReward() {
  if (!paypalRewardWaiting_ || !RewardPanelMayOpen()) return;
  // Cleared before the push, so one wait opens one panel even if the push leads back here.
  paypalRewardWaiting_ = false;
  PanelManager::Instance()->PushPanel(UIPanelType::PaypalReward, PaypalRewardOffer{.videoAllowed = true});
}

void MoneyGameBoard::SetPaypalBar() {
  if (!_goPaypal) return;
  // The cast keeps the division from being done in whole numbers. With index 1 and 3 taps the bar
  // stands at 3 / 5 * 0.25 + 2 * 0.25 = 0.65.
  float progress = static_cast<float>(_iPaypalClickIndex) / kTapsPerStage * kStageShare;
  _goPaypal->SetValue(progress + static_cast<float>(_iPaypalIndex + 1) * kStageShare);
}

void MoneyGameBoard::TintMarker(int index, bool reached) {
  // Callers may pass -1 or 3, and the template may set fewer markers than four or leave one empty;
  // such an index is ignored.
  if (index < 0 || index >= static_cast<int>(PaypalRward.size()) || !PaypalRward[static_cast<size_t>(index)]) return;
  PaypalRward[static_cast<size_t>(index)]->color = reached ? Color::Grey() : Color::White();
}

void MoneyGameBoard::MoneyUp() {
  if (treeAnimation()) {
    // "tap" plays once in place of the current animation, and the queued "idle" then loops, so the
    // tree does not freeze on its last frame.
    _mechaArmatureComp->SetAnimation(0, "tap", false);
    _mechaArmatureComp->AddAnimation(0, "idle", true, 0);
  }
  // The floating text shows the amount PayTap returns, not a second calculation, so it cannot
  // drift from that result.
  FloatAmount(tree_progress::PayTap(*PlayerService::Instance(), _tempMoney));
}

void MoneyGameBoard::FloatAmount(int amount) {
  GameObject* pool = _tfStandardMoneyPool ? &_tfStandardMoneyPool->gameObject() : &gameObject();
  GameObject* shown = world().resources().Instantiate(kFloatingAmount, pool);
  if (!shown) return;  // the loader has logged the missing template
  RectTransform& place = shown->transform();
  place.SetPosition(TreePos ? TreePos->position() : transform().position());
  // A tap pays diamonds, whatever the cash-out switch says: the amount beside its diamond icon.
  if (Text* text = shown->GetComponentInChildren<Text>(true))
    text->SetText("+" + NumberFormat::Shown().Compact(amount));
  // The amount's object can vanish before the rise ends, for instance with its pool, so the
  // callback tests this reference before destroying it.
  ObjectRef alive(shown);
  tween::LocalMoveY(place, kFloatRiseY, kFloatSeconds)
      ->SetPosesPerSecond(kDecorationPosesPerSecond)
      .SetTarget(shown)
      .OnComplete([alive] {
        if (alive) alive->world().Destroy(alive.get());
      });
}

// ---------------------------------------------------------------- upgrades and stages

void MoneyGameBoard::TouchUpgrade() {
  PlayerService* wallet = PlayerService::Instance();
  // A balance equal to the price is enough.
  if (wallet->DiamondNum() < wallet->UpgradeCost()) {
    PanelManager::Instance()->OpenTipPanel(kNotEnoughMoney);
    return;
  }
  const int before = wallet->TapPayout();
  const int after = before + 1;
  // Worked out before the purchase, because past the table the next price builds on the price
  // still in the wallet, which is also the amount charged below.
  const int cost = NextUpgradeCost(after, wallet->UpgradeCost());
  tree_progress::BuyUpgrade(*wallet, wallet->UpgradeCost(), after, cost);
  AudioManager::Play(kClipUpgrade);
  // Going from 9 to 10 changes the quotient from 0 to 1 and replaces the tree; 10 to 11 does not.
  // From 199 to 200 the tree is made anew from the same last template. This follows the purchase
  // because MakeTree reads the payout from the wallet.
  if (before / 10 != after / 10) ChangeTree();
  ShowPayout(after);
  ShowCost(cost);
}

// Gives the price of the upgrade after the one being bought. Up to kTablePayoutLimit it is read
// from the table at after - kDefaultPayout; beyond that it is the current price plus a fixed step,
// held at the integer limit by SaturatingAdd.
int MoneyGameBoard::NextUpgradeCost(int after, int current) const {
  int cost;
  if (after > kTablePayoutLimit) {
    cost = SaturatingAdd(current, kCostStepAfterTable);
  } else {
    const auto& table = Upgrade.LevelProperties_;
    const int entry = after - kDefaultPayout;
    if (entry >= 0 && entry < static_cast<int>(table.size())) {
      cost = table[static_cast<size_t>(entry)].UpgradeStandard;
    } else {
      // A gap in the table leaves the price unchanged, so the upgrade stays purchasable instead of
      // failing.
      cost = current;
      log::Error("MoneyGameBoard: \"Data/UpgradeData\" has no entry " + std::to_string(entry) + " for payout " +
                 std::to_string(after) + "; the cost stays " + std::to_string(cost));
    }
  }
  return cost;
}

void MoneyGameBoard::ShowPayout(int payout) {
  if (!_txtGetStandardMoney) return;
  const std::string text = NumberFormat::Shown().Compact(payout);
  // The per-tap box holds 74 points beside its icon: three characters at the template's
  // size, a longer short form ("999K", "1.23K") at a smaller one, so none wraps.
  if (payoutFontSize_ == 0) payoutFontSize_ = _txtGetStandardMoney->fontSize;
  // The template's size was remembered on the first call, since this line overwrites it; going
  // back to a short text such as "12K" can then restore it.
  _txtGetStandardMoney->fontSize = text.size() <= 3 ? payoutFontSize_ : kLongPayoutFontSize;
  _txtGetStandardMoney->SetText(text);
}

void MoneyGameBoard::ShowCost(int cost) { SetText(_txtUpgradeStandardMoney, FormatUpgradeCost(cost)); }

AnimationState* MoneyGameBoard::MakeTree() {
  const int payout = PlayerService::Instance()->TapPayout();
  const std::string path = TreeTemplatePath(payout);
  GameObject* parent = TreeParent ? &TreeParent->gameObject() : &gameObject();
  GameObject* made = world().resources().Instantiate(path, parent);
  // Recorded even when null, so a later ChangeTree finds no old tree to destroy.
  _goTree = made;
  if (!made) {
    _mechaArmatureComp = nullptr;
    return nullptr;
  }
  auto* skeleton = made->GetComponentInChildren<SkeletonAnimation>(true);
  if (!skeleton) {
    log::Error("MoneyGameBoard: tree template \"" + path + "\" has no SkeletonAnimation");
    // The tree stays in place without animation; clearing the pointer keeps MoneyUp from using the
    // state of an earlier tree.
    _mechaArmatureComp = nullptr;
    return nullptr;
  }
  _mechaArmatureComp = &skeleton->state();
  return _mechaArmatureComp;
}

void MoneyGameBoard::ChangeTree() {
  if (GameObject* old = _goTree.get()) world().Destroy(old);
  // The old animation state went with the destroyed tree, so the pointer has to be replaced before
  // any tap uses it.
  _mechaArmatureComp = MakeTree();
  if (_mechaArmatureComp) _mechaArmatureComp->SetAnimation(0, "idle", true);
}

// ---------------------------------------------------------------- boosts

void MoneyGameBoard::OpenAutoEarn() {
  // A successful call has used up a free charge and the boost starts directly; only a refusal
  // leads to the offer panel.
  if (!PlayerService::Instance()->UseAutoEarnCharge()) {
    PanelManager::Instance()->PushPanel(UIPanelType::AutoEarnPanel);
    return;
  }
  StartAutoBoost();
}

void MoneyGameBoard::OpenClickDouble() {
  if (!PlayerService::Instance()->UseDoubleEarnCharge()) {
    PanelManager::Instance()->PushPanel(UIPanelType::ClickDoublePanel);
    return;
  }
  // Reached only when a charge was taken; a boost earned by video calls StartDoubleBoost itself
  // and leaves the charges alone.
  StartDoubleBoost();
}

void MoneyGameBoard::OnEventHandler_AutoGetMoney() {
  ObjectRef alive(&gameObject());
  MediationAds* ads = MediationAds::Instance();
  if (!ads) return;
  // The reward may arrive after the board is gone, so the callback holds a reference to the object
  // instead of this and looks the component up again.
  ads->showVideo([alive] {
    if (!alive) return;
    if (auto* board = alive->GetComponent<MoneyGameBoard>()) board->StartAutoBoost();
  });
}

void MoneyGameBoard::OnEventHandler_DoubleGetMoney() {
  ObjectRef alive(&gameObject());
  MediationAds* ads = MediationAds::Instance();
  if (!ads) return;
  // As for the auto boost: nothing starts if the board's object no longer exists when the video
  // pays out.
  ads->showVideo([alive] {
    if (!alive) return;
    if (auto* board = alive->GetComponent<MoneyGameBoard>()) board->StartDoubleBoost();
  });
}

void MoneyGameBoard::StartAutoBoost() {
  // Starting again replaces the running routine, so the time begins afresh and is not added up.
  // Two routines side by side would tap at twice the rate, and the first to finish would end the
  // boost for both.
  if (autoRunning_) StopRoutine(autoRoutine_);
  autoRoutine_ = StartRoutine(AutoGetMoney());
}

void MoneyGameBoard::StartDoubleBoost() {
  // Without the stop, the older countdown would reach its end first and clear _tempMoney while the
  // newer one was still running.
  if (doubleRunning_) StopRoutine(doubleRoutine_);
  doubleRoutine_ = StartRoutine(DoubleGetMoneyTime());
}

Routine MoneyGameBoard::AutoGetMoney() {
  // Set before the first tap, because that tap may complete a PayPal stage and RewardPanelMayOpen
  // must already see the boost.
  autoRunning_ = true;
  SetInteractable(_btnAutoGetMoney, false);
  float t = 0;
  SetShown(autoBadge_, true);
  // The first tap falls at t = 0, and one more is made if t lands exactly on kAutoSeconds. The
  // label drops fractions: with 30 seconds, t = 12.4 shows 30 - 12 = 18.
  while (t <= kAutoSeconds) {
    SetText(_txtRainTime,
            Fill(Tr("{0}s"), {NumberFormat::Shown().Whole(static_cast<int>(kAutoSeconds) - static_cast<int>(t))}));
    TouchGetMoney();
    co_await WaitSeconds{kAutoTapSeconds};
    // Time is counted in planned waits, so a slow frame lengthens the boost instead of costing
    // taps.
    t += kAutoTapSeconds;
  }
  EndAutoBoost();
}

void MoneyGameBoard::EndAutoBoost() {
  // Lets a PayPal reward held during the boost open on a later Update, once the other conditions
  // also allow it.
  autoRunning_ = false;
  SetShown(autoBadge_, false);
  SetInteractable(_btnAutoGetMoney, true);
}

Routine MoneyGameBoard::DoubleGetMoneyTime() {
  doubleRunning_ = true;
  SetInteractable(_btnDoubleGetMoney, false);
  // Reduced motion: no rainbow grows over the tree; the badge's count still says the time.
  if (_imgRainbow && !display_settings::ReducedMotion()) {
    _imgRainbow->gameObject().SetActive(true);
    // A restarted boost may still have the earlier fill running; two tweens would pull the same
    // image's fill in different directions.
    if (rainbowFill_) rainbowFill_->Kill();
    _imgRainbow->SetFillAmount(0);
    rainbowFill_ = tween::Fill(*_imgRainbow, 1, kRainbowFillSeconds);
    rainbowFill_->SetPosesPerSecond(kDecorationPosesPerSecond);
  }
  SetShown(doubleBadge_, true);
  // Fixed at the start: if the payout is 7 now and an upgrade makes it 8 during the boost, this
  // stays 7. The nonzero value also makes CountPaypalTap count double.
  _tempMoney = PlayerService::Instance()->TapPayout();
  int i = kDoubleSeconds;
  SetText(_txtRainbowTime, Fill(Tr("{0}s"), {NumberFormat::Shown().Whole(i)}));
  co_await WaitSeconds{1};
  // Were kDoubleSeconds 3, the badge would read 3, 2 and 1 for a second each: one wait before the
  // loop and two inside it, three in all.
  while (--i > 0) {
    SetText(_txtRainbowTime, Fill(Tr("{0}s"), {NumberFormat::Shown().Whole(i)}));
    co_await WaitSeconds{1};
  }
  SetText(_txtRainbowTime, Fill(Tr("{0}s"), {NumberFormat::Shown().Whole(0)}));
  EndDoubleBoost();
}

// Shared by the routine's normal end and OnDisable, so it undoes everything the boost switched on,
// whatever point the countdown had reached.
void MoneyGameBoard::EndDoubleBoost() {
  doubleRunning_ = false;
  // There is no tween under reduced motion, hence the test. It is killed before the handle is
  // dropped, as nothing could stop it afterwards.
  if (rainbowFill_) rainbowFill_->Kill();
  rainbowFill_.reset();
  if (_imgRainbow) _imgRainbow->gameObject().SetActive(false);
  SetShown(doubleBadge_, false);
  // Returns taps to their single value, both for the payment and for the PayPal count.
  _tempMoney = 0;
  SetInteractable(_btnDoubleGetMoney, true);
}

}  // namespace dg
