#include "screens/main_manager.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "panels/panel_manager.h"
#include "platform/locale/catalogue.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/log/log.h"
#include "platform/time/date_time.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/find_widget.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/text.h"
#include "puzzle/level_actions.h"
#include "screens/notice_panel.h"
#include "screens/offline_earnings.h"
#include "screens/welcome_back_panel.h"
#include "services/audio_manager.h"
#include "services/balance_format.h"
#include "services/cash_out_switch.h"
#include "services/game_service.h"
#include "services/level_progress.h"
#include "services/novice_offer.h"
#include "services/player_service.h"
#include "services/saved_game.h"
#include "services/tree_progress.h"
#include "services/stored_keys.h"
#include "services/number_format.h"

namespace dg {

namespace {

constexpr int kButtonClickClip = 1;
// The chest shows one of the first eight card icons on the Amazon gift.
constexpr int kAmazonCardIcons = 8;

constexpr std::string_view kScreen = "MainManager";

template <class T>
T* FindOn(GameObject& root, std::string_view path) {
  return FindWidget<T>(root, path, kScreen);
}

void SetActive(GameObject* o, bool active) {
  if (o) o->SetActive(active);
}

void SetActive(Component* c, bool active) {
  if (c) c->gameObject().SetActive(active);
}

void Push(UIPanelType type, const PanelInput& input = {}) { PanelManager::Instance()->PushPanel(type, input); }

}  // namespace

void MainManager::Awake() {
  Instance_ = this;
  GameObject& self = gameObject();
  _txtLevelNum = FindOn<Text>(self, "LevelBG/LevelNum");
  _txtPaypalShow = FindOn<Text>(self, "UPBG/PaypalShow/Paypal");
  _txtDiamondShow = FindOn<Text>(self, "UPBG/DiamondShow/Diamond");
  _txtGift_Chest = FindOn<Text>(self, "Gift_Chest/Time");
  _txtGift_Paypal = FindOn<Text>(self, "Gift_Paypal/Time");
  _txtGift_Amazon = FindOn<Text>(self, "Gift_Amazon/Time");
  _btnGift_Amazon = FindOn<Button>(self, "Gift_Amazon");
  _btnGift_Paypal = FindOn<Button>(self, "Gift_Paypal");
  _btnGift_Chest = FindOn<Button>(self, "Gift_Chest");
  _btnLuckySpin = FindOn<Button>(self, "LuckySpin");
  _btnPaypalRedeem = FindOn<Button>(self, "Paypal");
  _btnSkipLevel = FindOn<Button>(self, "SkipLevel");
  _btnHome = FindOn<Button>(self, "GameBoard/Home");
  _btnRestart = FindOn<Button>(self, "GameBoard/Restart");
  _imgAmazonExchangeShow = FindOn<Image>(self, "Gift_Amazon/ExchangeType");
  _goChestTip = FindChild(self, "Gift_Chest/LuckTip", kScreen);
  _goAmazonTip = FindChild(self, "Gift_Amazon/ReceiveTip", kScreen);
  ConnectGiftButtons();
}

void MainManager::OnDestroy() {
  if (Instance_ == this) Instance_ = nullptr;
}

void MainManager::PlayClick() { AudioManager::Play(kButtonClickClip); }

void MainManager::ConnectGiftButtons() {
  if (_btnLuckySpin)
    _btnLuckySpin->AddListener([this] {
      PlayClick();
      Push(UIPanelType::LuckySpin);
    });
  if (_btnPaypalRedeem)
    _btnPaypalRedeem->AddListener([this] {
      PlayClick();
      // While the novice offer is open cash-out begins with it; once a novice order was made
      // or the offer's day is over, with the withdrawal list.
      Push(novice_offer::Open() ? UIPanelType::NoviceRedeem : UIPanelType::Redeem);
    });
  if (_btnGift_Amazon)
    _btnGift_Amazon->AddListener([this] {
      PlayClick();
      // The cool-down starts in the click itself: the button is off before the panel opens.
      StartRoutine(AmazonCoolDown());
      Push(UIPanelType::DiamondReward, DiamondRewardOffer{.prize = 0});  // drawn by the diamonds
    });
  if (_btnGift_Paypal)
    _btnGift_Paypal->AddListener([this] {
      PlayClick();
      // Once per visit of the game scene.
      _btnGift_Paypal->SetInteractable(false);
      Push(UIPanelType::PaypalReward, PaypalRewardOffer{.videoAllowed = true});
    });
  if (_btnGift_Chest)
    _btnGift_Chest->AddListener([this] {
      PlayClick();
      StartRoutine(ChestCoolDown());
      Push(UIPanelType::PaypalReward, PaypalRewardOffer{.videoAllowed = true});
    });
}

void MainManager::Start() {
  // Home, restart and skip: the level flow's actions.
  if (_btnHome)
    _btnHome->AddListener([this] {
      PlayClick();
      level_actions::OnHome();
    });
  if (_btnRestart)
    _btnRestart->AddListener([this] {
      PlayClick();
      level_actions::OnRestart();
    });
  if (_btnSkipLevel)
    _btnSkipLevel->AddListener([this] {
      PlayClick();
      ObjectRef self = &gameObject();
      level_actions::OnSkipLevel([self, this] {
        if (self) OnExchangeRecord();
      });
    });
  ShowBalances();
  PayOfflineEarnings();
  ApplyServerSwitch();
  if (GameService::Instance()->TakeOfflineNotice()) {
    log::Info(std::string("tip: ") + kOfflineTip);
    PanelManager::Instance()->OpenTipPanel(kOfflineTip);
  }
  // A save that could not be read or cannot be written: the player hears of it before playing.
  NoticePanel::ShowStoreNotice();
}

void MainManager::Update() {
  // A login in the background (the game started offline) may bring other switches.
  if (CashOutSwitch::IsOn() != appliedSwitch_) ApplyServerSwitch();
  // A player who stops tapping writes nothing: what waits is saved soon after the device
  // has room again all the same, not only at their next change.
  saveRetryIn_ -= world().deltaTime();
  if (saveRetryIn_ <= 0.0f) {
    saveRetryIn_ = kSaveRetrySeconds;
    saved_game::SaveWaiting();
  }
  NoticePanel::ShowStoreNotice();
}

void MainManager::ShowBalances() {
  PlayerService* wallet = PlayerService::Instance();
  // The services outlive the scene and never drop a listener: each checks the screen is there.
  ObjectRef alive = &gameObject();
  wallet->PaypalNumAddListener([this, alive](float paypal) {
    if (alive && _txtPaypalShow) _txtPaypalShow->SetText(FormatPaypal(paypal));
  });
  wallet->DiamondNumAddListener([this, alive](int diamonds) {
    if (!alive || !_txtDiamondShow) return;
    // During a level the diamonds picked up on the board show apart: "150+20".
    int picked = level_progress::PendingLevelDiamonds(*PlayerService::Instance(), diamonds);
    if (picked != 0)
      _txtDiamondShow->SetText(NumberFormat::Shown().Compact(static_cast<long long>(diamonds) - picked) + "+" +
                               NumberFormat::Shown().Compact(picked));
    else _txtDiamondShow->SetText(FormatDiamonds(diamonds));
  });
  wallet->LoadBalances();
  LevelProgressService* levels = LevelProgressService::Instance();
  levels->LevelAddListener([this, alive, levels](int level) {
    if (!alive || !_txtLevelNum) return;
    // The daily puzzle is no level of the list: the heading names it.
    _txtLevelNum->SetText(levels->DailyDay() > 0 ? Tr("DAILY PUZZLE")
                                                 : Fill(Tr("LEVEL {0}"), {NumberFormat::Shown().Whole(level)}));
  });
  levels->SetCurLevel(level_progress::StoredLevel());
}

void MainManager::PayOfflineEarnings() {
  PlayerService* wallet = PlayerService::Instance();
  std::string lastTime = tree_progress::OfflineStamp();
  double away = 0;
  int award = OfflineEarnings(lastTime, DateTime::UtcNow(), wallet->TapPayout(), &away);
  // Credited (and stored) at once; the panel only tells, so quitting before it is closed
  // loses nothing. The stamp moves to now with the credit, in one commit: a start that quits
  // before the tree's next stamp must not pay the same time away twice.
  if (award > 0) tree_progress::PayOfflineEarnings(*wallet, award);
  WelcomeBackPanel::Show(award, away);
}

void MainManager::ApplyServerSwitch() {
  bool on = CashOutSwitch::IsOn();
  appliedSwitch_ = on;
  if (_txtPaypalShow) SetActive(_txtPaypalShow->gameObject().parent(), on);
  SetActive(_btnLuckySpin, on);
  SetActive(_btnPaypalRedeem, on);
  // The PayPal gift and the chest pay dollars only.
  SetActive(_btnGift_Paypal, on);
  SetActive(_btnGift_Chest, on);
}

Routine MainManager::AmazonCoolDown() {
  _btnGift_Amazon->SetInteractable(false);
  SetActive(_txtGift_Amazon, true);
  amazonSecondsLeft_ = kGiftCoolDownSeconds;
  while (amazonSecondsLeft_ > 0) {
    if (_txtGift_Amazon)
      _txtGift_Amazon->SetText(GameService::GetCountDownTimeFromTotalSeconds(static_cast<float>(amazonSecondsLeft_)));
    co_await WaitSeconds{1};
    --amazonSecondsLeft_;
  }
  _btnGift_Amazon->SetInteractable(true);
  SetActive(_txtGift_Amazon, false);
}

Routine MainManager::ChestCoolDown() {
  SetActive(_goAmazonTip, false);
  const std::vector<std::string>& icons = GameService::Instance()->CardIcons();
  int choices = std::min<int>(kAmazonCardIcons, static_cast<int>(icons.size()));
  if (_imgAmazonExchangeShow && choices > 0)
    _imgAmazonExchangeShow->sprite = icons[std::uniform_int_distribution<int>(0, choices - 1)(random_)];
  _btnGift_Chest->SetInteractable(false);
  SetActive(_goChestTip, false);
  SetActive(_txtGift_Chest, true);
  chestSecondsLeft_ = kGiftCoolDownSeconds;
  while (chestSecondsLeft_ > 0) {
    if (_txtGift_Chest)
      _txtGift_Chest->SetText(GameService::GetCountDownTimeFromTotalSeconds(static_cast<float>(chestSecondsLeft_)));
    co_await WaitSeconds{1};
    --chestSecondsLeft_;
  }
  SetActive(_goAmazonTip, true);
  _btnGift_Chest->SetInteractable(true);
  SetActive(_goChestTip, true);
  SetActive(_txtGift_Chest, false);
}

void MainManager::OnExchangeRecord() { level_actions::PaySkippedLevel(); }

}  // namespace dg
