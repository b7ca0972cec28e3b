#include "screens/diamond_reward_panel.h"

#include "core/game_clips.h"
#include "services/audio_manager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "ads/mediation_ads.h"
#include "panels/balance_texts.h"
#include "panels/panel_manager.h"
#include "platform/engine/resources.h"
#include "platform/engine/world.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/find_widget.h"
#include "platform/engine/ui/text.h"
#include "screens/fly_to_counter.h"
#include "services/game_service.h"
#include "services/owed_rewards.h"
#include "services/player_service.h"
#include "services/saved_game.h"
#include "services/number_format.h"

namespace dg {

namespace {
constexpr std::string_view kScreen = "DiamondRewardPanel";
}

void DiamondRewardPanel::Awake() {
  GameObject& self = gameObject();
  _btnExit = FindWidget<Button>(self, "BG/Exit", kScreen);
  _btnConfirm = FindWidget<Button>(self, "BG/Confirm", kScreen);
  _txtRewardValue = FindWidget<Text>(self, "BG/Value", kScreen);
  if (GameObject* canvas = world().FindObject("Canvas")) {
    if (GameObject* target = FindChild(*canvas, "Main/UPBG/DiamondShow/DiamondTarget", kScreen))
      DiamondTarget = &target->transform();
    DiamondParent = FindChild(*canvas, "Pools/Diamond", kScreen);
  }
  FindBalanceTexts(self, kScreen, _txtPaypalShow, _txtDiamondShow);
  if (_btnConfirm)
    _btnConfirm->AddListener([this] {
      // The reward may come after the scene has gone: only a live panel pays.
      ObjectRef alive = &gameObject();
      if (MediationAds* ads = MediationAds::Instance())
        ads->showVideo([this, alive] {
          if (alive) OnGetDiamond();
        });
    });
  if (_btnExit) _btnExit->AddListener([] { PanelManager::Instance()->PopPanel(UIPanelType::DiamondReward); });
}

void DiamondRewardPanel::HidePanel() {
  // Closed, claimed or not: the offer it showed is no longer owed.
  if (showsOwedOffer_) owed_rewards::ForgetDiamondOffer();
  gameObject().SetActive(false);
}

void DiamondRewardPanel::Start() { BindBalanceTexts(_txtPaypalShow, _txtDiamondShow); }

void DiamondRewardPanel::OnEnable() {
  GameService* game = GameService::Instance();
  // A spin's prize owed as this preset offer; a drawn offer (the diamond gift) leaves it owed.
  showsOwedOffer_ = game->DiamondRewardValue != 0 && owed_rewards::OwedDiamondOffer() == game->DiamondRewardValue;
  _fDiamondValue = game->GetDiamondRewardValue();
  if (_txtRewardValue) _txtRewardValue->SetText(NumberFormat::Shown().Whole(_fDiamondValue));
}

void DiamondRewardPanel::OnGetDiamond() {
  AudioManager::Play(kClipClaim);
  // The offer of this showing: a reopening during the flight draws a new one.
  auto doubled = static_cast<int64_t>(_fDiamondValue) * kPayoutFactor;
  int payout =
      static_cast<int>(std::clamp<int64_t>(doubled, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  // The watched video counted and what it earns owed until the icons land, as one commit.
  saved_game::InOneCommit([this, payout] {
    GameService::Instance()->CheckExchangeRecord(true);
    owed_rewards::ClaimDiamonds(payout, showsOwedOffer_);
  });
  FlyToCounter::Start(world(), kIconTemplate, DiamondParent, transform().position(), DiamondTarget,
                      [payout] { owed_rewards::PayClaimedDiamonds(payout); });
  PanelManager* panels = PanelManager::Instance();
  if (panels->IsOpen(UIPanelType::DiamondReward)) panels->PopPanel(UIPanelType::DiamondReward);
}

}  // namespace dg
