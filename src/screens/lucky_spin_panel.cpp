#include "screens/lucky_spin_panel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/mediation_ads.h"
#include "core/game_clips.h"
#include "panels/balance_texts.h"
#include "panels/panel_manager.h"
#include "platform/locale/catalogue.h"
#include "platform/engine/component_data.h"
#include "platform/engine/resources.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/time/date_time.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/find_widget.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/text.h"
#include "services/audio_manager.h"
#include "services/display_settings.h"
#include "services/game_service.h"
#include "services/owed_rewards.h"
#include "services/player_service.h"
#include "services/saved_game.h"
#include "services/spin_state.h"
#include "services/stored_keys.h"
#include "services/withdrawal_records.h"
#include "services/number_format.h"

namespace dg {

namespace {
constexpr std::string_view kScreen = "LuckySpinPanel";

void SetShown(Button* b, bool shown) {
  if (b) b->gameObject().SetActive(shown);
}
}  // namespace

void LuckySpinPanel::Deserialize(const ComponentData& data) { data.Ref("_txtCountTime", _txtCountTime); }

void LuckySpinPanel::Awake() {
  GameObject& self = gameObject();
  _btnExit = FindWidget<Button>(self, "BG/Exit", kScreen);
  _btnSpin = FindWidget<Button>(self, "BG/Free", kScreen);
  _imgVideo = FindWidget<Image>(self, "BG/Free/CanVideo/Video", kScreen);
  if (GameObject* wheel = FindChild(self, "BG/Spin", kScreen)) {
    _tfSpin = &wheel->transform();
    wheel->SetTurnsAsOnePicture(true);  // the wheel and its prizes turn together
  }
  _txtSpinsLeft = FindWidget<Text>(self, "BG/SpinsLeft", kScreen);
  FindBalanceTexts(self, kScreen, _txtPaypalShow, _txtDiamondShow);
  if (!_txtCountTime) log::Error("LuckySpinPanel: the template names no _txtCountTime text");
  if (_btnSpin) _btnSpin->AddListener([this] { StartSpin(); });
  if (_btnExit) _btnExit->AddListener([] { PanelManager::Instance()->PopPanel(UIPanelType::LuckySpin); });
}

void LuckySpinPanel::Start() { BindBalanceTexts(_txtPaypalShow, _txtDiamondShow); }

// ---------------------------------------------------------------- showing

void LuckySpinPanel::OpenPanel() {
  gameObject().SetActive(true);
  SetShown(_btnExit, false);
  // OnDisable cancels this call, so a panel closed within the delay does not get a late exit
  // button from an earlier showing.
  Invoke([this] { DelayExitInvoke(); }, kExitDelaySeconds);
}

void LuckySpinPanel::HidePanel() { gameObject().SetActive(false); }

void LuckySpinPanel::DelayExitInvoke() {
  // A spin under way (its video, then the turning wheel) keeps the exit hidden until paid.
  if (!spinRequested_ && !Spinning()) SetShown(_btnExit, true);
}

bool LuckySpinPanel::Spinning() const { return tween && tween->IsPlaying(); }

std::string LuckySpinPanel::SpinsLeftText(int spinIndex) {
  const int quick = std::max(0, kFreeSpins - spinIndex);
  if (quick == 0) return Tr("One spin a minute");
  return Fill(TrN("{0} spin, then one a minute", "{0} spins, then one a minute", quick),
              {NumberFormat::Shown().Whole(quick)});
}

void LuckySpinPanel::OnEnable() {
  _iRewardID = std::uniform_int_distribution<int>(0, kSegments - 1)(random_);
  if (_txtSpinsLeft) _txtSpinsLeft->SetText(SpinsLeftText(spin_state::SpinsUsed()));
  const std::string until = spin_state::CoolDownEnd();
  if (!until.empty()) {
    std::optional<DateTime> end = DateTime::ParseStoredText(until);
    if (!end) {
      log::Error("LuckySpinPanel: \"" + std::string(stored_key::kSpinCoolingTime) + "\" holds \"" + until +
                 "\", not a stored date-time (yyyy/MM/dd HH:mm:ss); the cool-down is dropped");
      _iTime = 0;
    } else {
      _iTime = end->Seconds() - DateTime::UtcNow().Seconds();
    }
    if (_iTime <= 0) {
      EndCoolDown();
    } else {
      if (_btnSpin) _btnSpin->SetInteractable(false);
      ShowCountdown(true);
    }
  } else {
    _iTime = 0;
    if (_btnSpin) _btnSpin->SetInteractable(true);
    ShowCountdown(false);
  }
  if (_imgVideo) _imgVideo->gameObject().SetActive(true);
}

void LuckySpinPanel::OnDisable() { CancelInvoke(); }

void LuckySpinPanel::Update() {
  // A video closed without its reward pays nothing and says so to nobody: without this the
  // panel would keep its exit hidden and its spin button off for good.
  if (spinRequested_ && !Spinning()) {
    if (!MediationAds::VideoShowing()) OpenExit();
  }
  if (Spinning() && _tfSpin) {
    // A tick each time a prize's edge (every 45 degrees) passes the pointer.
    const int edge = static_cast<int>(std::floor(_tfSpin->localEulerAngles.z / 45.0f));
    if (edge != lastTickEdge_) AudioManager::Play(kClipWheelTick);
    lastTickEdge_ = edge;
  }
  if (_iTime <= 0) return;
  _iTime -= world().deltaTime();
  ShowTimeLeft();
  if (_iTime <= 0) EndCoolDown();
}

void LuckySpinPanel::EndCoolDown() {
  _iTime = 0;
  if (_btnSpin) _btnSpin->SetInteractable(true);
  ShowCountdown(false);
  spin_state::EndCoolDown();
}

void LuckySpinPanel::ShowCountdown(bool shown) {
  if (!_txtCountTime) return;
  _txtCountTime->gameObject().SetActive(shown);
  if (shown) ShowTimeLeft();
}

void LuckySpinPanel::ShowTimeLeft() {
  // Update subtracts the frame time before it shows the text, so the last frame can leave a small
  // negative value; max shows that as zero.
  if (_txtCountTime)
    _txtCountTime->SetText(GameService::GetCountDownTimeFromTotalSeconds(static_cast<float>(std::max(0.0, _iTime))));
}

// ---------------------------------------------------------------- spinning

void LuckySpinPanel::StartSpin() {
  // Still -1 means that no showing has drawn a prize, so there is nothing to spin for.
  if (_iRewardID == -1) return;
  if (_btnSpin) _btnSpin->SetInteractable(false);
  SetShown(_btnExit, false);
  spinRequested_ = true;
  // The reward may come after the panel has gone with its scene: only a live panel spins.
  ObjectRef alive = &gameObject();
  // The first callback is the reward and starts the wheel; the second gives the buttons back when
  // there is no video to watch.
  MediationAds::Instance()->showVideo(
      [this, alive] {
        if (alive) OnLuckySpinStart();
      },
      [this, alive] {
        if (alive) OpenExit();
      });
}

void LuckySpinPanel::OpenExit() {
  spinRequested_ = false;
  SetShown(_btnExit, true);
  if (_btnSpin) _btnSpin->SetInteractable(true);
}

void LuckySpinPanel::OnLuckySpinStart() {
  spinRequested_ = false;
  // The spin used (and its cool-down), the video it counts toward the withdrawals and the
  // prize it has won, owed until the wheel stops, commit as one.
  saved_game::InOneCommit([this] {
    spin_state::CountSpin(kFreeSpins, kCoolDownSeconds);
    WithdrawalRecords::Instance()->CheckExchangeRecord(true);
    owed_rewards::OweSpinPrize(_iRewardID);
  });

  if (!_tfSpin) {
    PayPrize();
    return;
  }
  // Also when the overlay's retry granted the spin after the buttons came back: nothing
  // to press while the wheel turns.
  if (_btnSpin) _btnSpin->SetInteractable(false);
  SetShown(_btnExit, false);
  // The wheel keeps its look but forgets whole turns of earlier spins, so every spin turns
  // about three times instead of only the difference to the last prize.
  _tfSpin->localEulerAngles.z = std::fmod(_tfSpin->localEulerAngles.z, 360.0f);
  if (tween) tween->Kill();
  tween = tween::NewSequence();
  // Reduced motion: the wheel stands on its prize at once, and the prize is paid after the
  // same pause a turning wheel rests on it.
  const bool still = display_settings::ReducedMotion();
  if (still) {
    _tfSpin->localEulerAngles.z = TargetAngle(_iRewardID);
  } else {
    TweenPtr turn = tween::LocalRotate(*_tfSpin, {0, 0, TargetAngle(_iRewardID)}, kSpinSeconds);
    turn->SetEase(Ease::InOutFlash);
    tween->Insert(0.0f, turn);
  }
  ObjectRef alive = &gameObject();
  tween->InsertCallback(still ? kPrizeAt - kSpinSeconds : kPrizeAt, [this, alive] {
    if (alive) PayPrize();
  });
  tween->SetTarget(&gameObject());
}

void LuckySpinPanel::PayPrize() {
  if (_btnSpin) _btnSpin->SetInteractable(true);
  SetShown(_btnExit, true);
  PanelManager* ui = PanelManager::Instance();
  // The wheel's own closing step: a panel that opened over it meanwhile stays open, and the
  // prize's panel does not replace it (a money prize stays owed and opens when play resumes).
  const bool wheelOnTop = ui->IsOpen(UIPanelType::LuckySpin);
  if (wheelOnTop) ui->PopPanel(UIPanelType::LuckySpin);
  // Paid once: a start after a kill before this has paid it already, and pays nothing here.
  std::optional<SpinPrize> prize = owed_rewards::PaySpinPrize();
  if (prize && (wheelOnTop || !ui->TopPanel())) OpenPrizePanel(*prize);
}

void LuckySpinPanel::OpenPrizePanel(const SpinPrize& prize) {
  PanelManager* ui = PanelManager::Instance();
  switch (prize.kind) {
    case SpinPrize::Kind::PaypalPanel:
      // Collected without another video.
      ui->PushPanel(UIPanelType::PaypalReward, PaypalRewardOffer{.videoAllowed = false});
      break;
    case SpinPrize::Kind::DiamondPanel:
      ui->PushPanel(UIPanelType::DiamondReward, DiamondRewardOffer{.prize = prize.amount});
      break;
    case SpinPrize::Kind::DoubleClickUses:
      ui->PushPanel(UIPanelType::CongratulationDoublePanel, WonBoostCharges{.charges = prize.amount});
      break;
    case SpinPrize::Kind::AutoClickUses:
      ui->PushPanel(UIPanelType::CongratulationAutoPanel, WonBoostCharges{.charges = prize.amount});
      break;
  }
}

}  // namespace dg
