#include "screens/paypal_reward_panel.h"

#include "core/game_clips.h"
#include "services/audio_manager.h"

#include "ads/mediation_ads.h"
#include "core/seams.h"
#include "panels/balance_texts.h"
#include "panels/panel_manager.h"
#include "platform/analytics/analytics.h"
#include "platform/engine/component_data.h"
#include "platform/engine/resources.h"
#include "platform/engine/world.h"
#include "platform/host/host.h"
#include "platform/log/log.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/find_widget.h"
#include "platform/engine/ui/text.h"
#include "screens/fly_to_counter.h"
#include "services/balance_format.h"
#include "services/cash_out_switch.h"
#include "services/owed_rewards.h"
#include "services/player_service.h"
#include "services/reward_draws.h"

namespace dg {

namespace {
constexpr std::string_view kScreen = "PaypalRewardPanel";
}

void PaypalRewardPanel::Deserialize(const ComponentData& d) { d.Ref("_goADS", _goADS); }

void PaypalRewardPanel::Awake() {
  GameObject& self = gameObject();
  _btnExit = FindWidget<Button>(self, "BG/Exit", kScreen);
  _btnConfirm = FindWidget<Button>(self, "BG/Confirm", kScreen);
  _txtRewardValue = FindWidget<Text>(self, "BG/Value", kScreen);
  _txtHint = FindWidget<Text>(self, "BG/Hint", kScreen);
  if (GameObject* canvas = world().FindObject("Canvas")) {
    if (GameObject* target = FindChild(*canvas, "Main/UPBG/PaypalShow/PaypalTarget", kScreen))
      PaypalTarget = &target->transform();
    PaypalParent = FindChild(*canvas, "Pools/Paypal", kScreen);
  }
  FindBalanceTexts(self, kScreen, _txtPaypalShow, _txtDiamondShow);
  if (_btnConfirm) _btnConfirm->AddListener([this] { OnConfirm(); });
  if (_btnExit) _btnExit->AddListener([] { PanelManager::Instance()->PopPanel(UIPanelType::PaypalReward); });
}

void PaypalRewardPanel::Start() { BindBalanceTexts(_txtPaypalShow, _txtDiamondShow); }

void PaypalRewardPanel::OpenPanel() {
  // With the cash-out switch off the game shows and pays no dollars, whoever asks: the
  // panel stays hidden, so the panel manager does not keep it open.
  if (!CashOutSwitch::IsOn()) {
    log::Info("PaypalRewardPanel: the cash-out switch is off; no dollars are offered");
    return;
  }
  gameObject().SetActive(true);
  if (_btnExit) _btnExit->gameObject().SetActive(false);
  // A reopening within the delay starts the delay again.
  CancelInvoke();
  Invoke([this] { DelayExitInvoke(); }, kExitDelaySeconds);
}

void PaypalRewardPanel::DelayExitInvoke() {
  if (_btnExit) _btnExit->gameObject().SetActive(true);
}

void PaypalRewardPanel::HidePanel() {
  // Closed, claimed or not: the offer it showed is no longer owed (before play resumes,
  // which would reopen a panel still owed).
  if (showsOwedOffer_) owed_rewards::ForgetPaypalOffer();
  ChangeGameState(State::GameState);
  gameObject().SetActive(false);
}

void PaypalRewardPanel::OnEnable() {
  host().Stats().Event("PayPal_impression");
  bool needsVideo = PlayerService::Instance()->PaypalNum() > kVideoAbovePaypal && input().videoAllowed;
  if (_goADS) _goADS->SetActive(needsVideo);
  // Closing the panel forfeits the offer: the hint says what collects it.
  if (_txtHint) _txtHint->SetWording(needsVideo ? kHintVideo : kHintClaim);
  // The level's reward or a spin's prize waiting to be shown: this showing is it.
  showsOwedOffer_ = owed_rewards::OwedPaypalOffer() != owed_rewards::PaypalOffer::None;
  _fPaypalValue = RewardDraws::Instance()->PaypalOffer();
  if (_txtRewardValue) _txtRewardValue->SetText(FormatPaypal(_fPaypalValue));
}

void PaypalRewardPanel::OnConfirm() {
  host().Stats().Event("PayPal_click");
  if (PlayerService::Instance()->PaypalNum() <= kVideoAbovePaypal || !input().videoAllowed) {
    OnGetPaypal();
    return;
  }
  // The reward may come after the scene has gone: only a live panel pays.
  ObjectRef alive = &gameObject();
  if (MediationAds* ads = MediationAds::Instance())
    ads->showVideo([this, alive] {
      if (alive) OnGetPaypal();
    });
}

void PaypalRewardPanel::OnGetPaypal() {
  host().Stats().Event("PayPal_reward_success");
  AudioManager::Play(kClipClaim);
  // The offer of this showing: a reopening during the flight draws a new one.
  float value = _fPaypalValue;
  // Owed from the claim until the icons land.
  owed_rewards::ClaimPaypal(value, showsOwedOffer_);
  FlyToCounter::Start(world(), kIconTemplate, PaypalParent, transform().position(), PaypalTarget,
                      [value] { owed_rewards::PayClaimedPaypal(value); });
  // A late reward (the player left the panel meanwhile) pays but closes nothing else.
  PanelManager* panels = PanelManager::Instance();
  if (panels->IsOpen(UIPanelType::PaypalReward)) panels->PopPanel(UIPanelType::PaypalReward);
}

}  // namespace dg
