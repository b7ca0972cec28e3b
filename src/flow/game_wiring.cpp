/*
 * Joins the layers of the game at start-up. One function gives the engine's component registry a
 * name for each game component type, so that templates can ask for them by text; the other fills
 * the function slots through which lower layers call upwards without including the classes they
 * reach. The lambdas capture nothing and look up the current instance at each call, so they hold
 * no pointer to a scene object and stay usable across scene changes. Where an instance is needed
 * and there is none, the call does nothing or gives an empty answer.
 */
#include "flow/game_wiring.h"

#include "account/account_client.h"
#include "ads/interstitial_ad_count_down.h"
#include "ads/mediation_ads.h"
#include "ads/ad_test_panel.h"
#include "cashout/diamond_exchange_item.h"
#include "cashout/novice_redeem_panel.h"
#include "cashout/paypal_exchange_item.h"
#include "cashout/price_redeem_panel.h"
#include "cashout/redeem_confirm_panel.h"
#include "cashout/redeem_panel.h"
#include "cashout/novice_bind_view.h"
#include "cashout/novice_cash_out_view.h"
#include "core/seams.h"
#include "flow/game_hooks.h"
#include "flow/game_manager.h"
#include "flow/loading_panel_indicator.h"
#include "flow/loading_scene.h"
#include "panels/key_navigation.h"
#include "panels/loading_panel.h"
#include "panels/tip_panel.h"
#include "panels/panel_manager.h"
#include "platform/engine/event_system.h"
#include "platform/engine/resources.h"
#include "puzzle/board_control.h"
#include "puzzle/board_item.h"
#include "puzzle/level_item.h"
#include "puzzle/level_select_panel.h"
#include "puzzle/menu_manager.h"
#include "puzzle/between_levels_panel.h"
#include "puzzle/scroll_move.h"
#include "screens/balance_item.h"
#include "screens/withdrawal_history_panel.h"
#include "screens/diamond_reward_panel.h"
#include "screens/diamond_show.h"
#include "screens/lucky_spin_panel.h"
#include "screens/main_manager.h"
#include "screens/notice_panel.h"
#include "screens/paypal_reward_panel.h"
#include "screens/paypal_show.h"
#include "screens/settings_panel.h"
#include "screens/statistics_panel.h"
#include "screens/welcome_back_panel.h"
#include "services/audio_manager.h"
#include "tree/auto_earn_panel.h"
#include "tree/click_double_panel.h"
#include "tree/congratulation_auto_panel.h"
#include "tree/congratulation_double_panel.h"
#include "tree/money_game_board.h"
#include "tree/tree_lesson.h"

namespace dg {
namespace {

// The name is a key of its own, not derived from T: BetweenLevelsPanel is registered as
// "MidfieldPanel". Renaming a class is therefore free, while changing a string must go together
// with the templates that use it.
template <class T>
void Reg(const char* name) {
  ComponentRegistry::Instance().Register<T>(name);
}

}  // namespace

void RegisterGameComponents() {
  // Foundation and game flow.
  Reg<AudioManager>("AudioManager");
  Reg<GameManager>("GameManager");
  Reg<LoadingScene>("LoadingScene");
  Reg<LoadingPanelIndicator>("LoadingPanelIndicator");
  // Panel framework.
  Reg<LoadingPanel>("LoadingPanel");
  Reg<TipPanel>("TipPanel");
  // Account and ads.
  Reg<AccountClient>("TarnSDK");
  Reg<MediationAds>("MediationAds");
  Reg<AdTestPanel>("TempAds");
  Reg<AdTestToggle>("TempAdsToggle");
  Reg<InterstitialAdCountDown>("InterstitialAdCountDown");
  // Puzzle.
  Reg<BoardControl>("BoardControl");
  Reg<BoardItem>("BoardItem");
  Reg<LevelItem>("LevelItem");
  Reg<LevelSelectPanel>("LevelSelectPanel");
  Reg<MenuManager>("MenuManager");
  Reg<BetweenLevelsPanel>("MidfieldPanel");
  Reg<ScrollMove>("ScrollMove");
  // Money tree.
  Reg<MoneyGameBoard>("MoneyGameBoard");
  Reg<TreeLesson>("TreeLesson");
  Reg<AutoEarnPanel>("AutoEarnPanel");
  Reg<ClickDoublePanel>("ClickDoublePanel");
  Reg<CongratulationAutoPanel>("CongratulationAutoPanel");
  Reg<CongratulationDoublePanel>("CongratulationDoublePanel");
  // Cash-out.
  Reg<RedeemPanel>("RedeemPanel");
  // This key and the next say nothing of their classes; look here when a template names a
  // sub-panel.
  Reg<NoviceBindView>("SubPanelOne");
  Reg<NoviceCashOutView>("SubPanelTwo");
  Reg<DiamondExchangeItem>("DiamondExchangeItem");
  Reg<PaypalExchangeItem>("PaypalExchangeItem");
  Reg<PriceRedeemPanel>("PriceRedeemPanel");
  Reg<NoviceRedeemPanel>("NoviceRedeemPanel");
  Reg<RedeemConfirmPanel>("RedeemConfirmPanel");
  // Screens.
  Reg<MainManager>("MainManager");
  Reg<BalanceItem>("BalanceItem");
  // Not to be confused with BalanceItem above: this key belongs to the withdrawal history.
  Reg<WithdrawalHistoryPanel>("BalancePanel");
  Reg<DiamondShow>("DiamondShow");
  Reg<PaypalShow>("PaypalShow");
  Reg<DiamondRewardPanel>("DiamondRewardPanel");
  Reg<PaypalRewardPanel>("PaypalRewardPanel");
  Reg<LuckySpinPanel>("LuckySpinPanel");
  Reg<NoticePanel>("NoticePanel");
  Reg<WelcomeBackPanel>("WelcomeBackPanel");
  Reg<SettingsPanel>("SetPanel");
  Reg<StatisticsPanel>("StatisticsPanel");
}

// Plain assignments, so a repeated call puts equivalent lambdas back and also overwrites any
// replacement a test has set.
void WireGameHooks() {
  Seams& s = seams();
  s.changeState = [](State state) {
    if (GameManager* gm = GameManager::Instance()) gm->ChangeState(state);
  };
  // An empty answer means that no game manager is alive, as in the loading scene, which callers
  // must tell apart from a real state.
  s.currentState = []() -> std::optional<State> {
    if (GameManager* gm = GameManager::Instance()) return gm->stateMachine.CurState();
    return std::nullopt;
  };
  s.rewardedVideoShowing = [] { return MediationAds::VideoShowing(); };
  // Without an ad component the reward callback is dropped uncalled, so the caller must not count
  // on it ever running.
  s.showRewardedVideo = [](std::function<void()> reward) {
    if (MediationAds* ads = MediationAds::Instance()) ads->showVideo(std::move(reward), nullptr);
  };
  s.showBannerAd = [] {
    if (MediationAds* ads = MediationAds::Instance()) ads->showBannerAd();
  };
  s.hideBannerAd = [] {
    if (MediationAds* ads = MediationAds::Instance()) ads->hideBannerAd();
  };

  EventSystem::keyRouter = [](InputKey key) { KeyNavigation::OnKey(key); };

  GameHooks& g = gameHooks();
  // Once this is set, PushPanel no longer warns: a request made while no panel manager exists is
  // lost without a log line.
  g.pushPanel = [](UIPanelType type) {
    if (PanelManager* manager = PanelManager::Instance()) manager->PushPanel(type);
  };
}

}  // namespace dg
