#include "flow/game_manager.h"

#include <memory>

#include "core/game_settings.h"
#include "core/main_thread.h"
#include "flow/game_hooks.h"
#include "flow/game_states.h"
#include "platform/analytics/analytics.h"
#include "platform/engine/resources.h"
#include "platform/host/host.h"
#include "platform/log/log.h"
#include "services/display_settings.h"
#include "services/owed_rewards.h"
#include "services/play_statistics.h"
#include "services/withdrawal_records.h"

namespace dg {

namespace {
// The analytics app key is a setting of the build.
std::string AnalyticsAppKey() {
  if (InstalledSettings()) return InstalledSettings()->analytics.app_key;
  log::Warning("GameManager: no settings installed; analytics starts without an app key");
  return {};
}
}  // namespace

void GameManager::Awake() {
  Instance_ = this;
  // The dispatcher is made here on the main thread, before any other thread asks for it.
  MainThread::Instance();
  menu_ = gameObject().Find("Menu");
  main_ = gameObject().Find("Main");
  if (!menu_) log::Warning("GameManager: no child \"Menu\" under \"" + gameObject().Path() + "\"");
  if (!main_) log::Warning("GameManager: no child \"Main\" under \"" + gameObject().Path() + "\"");
  stateMachine.RegisterState(State::MenuState, std::make_unique<MenuState>());
  stateMachine.RegisterState(State::GameState, std::make_unique<GameState>());
  stateMachine.RegisterState(State::MidfieldState, std::make_unique<MidfieldState>());
}

void GameManager::Start() {
  Analytics& analytics = host().Stats();
  analytics.Start(AnalyticsAppKey(), host().app.productName);
  analytics.SetLogEnabled(host().debugBuild);
  log::Info("Analytics SDK initialised");
  stateMachine.SetDefaultState(State::MenuState);
  // The player's text size, motion and contrast, before the main screen draws (the loading
  // scene has applied them already on a cold start; a start straight into this scene has not).
  display_settings::Apply(world());
  // A reward a kill left unpaid is paid before anything else moves money, and before the
  // main screen loads the balances.
  owed_rewards::PayOwedAtStart();
  if (WithdrawalRecords* records = WithdrawalRecords::Instance()) records->ReadExchangeRecord();
}

void GameManager::Update() {
  stateMachine.UpdateState();
  play_statistics::AddTimePlayed(world().deltaTime());
}

// At the quit, while the services are still there (a scene change keeps the time held with
// the wallet, which outlives scenes).
void GameManager::OnApplicationQuit() { play_statistics::StoreTimePlayed(); }

void GameManager::OnDestroy() {
  // Clears the entry only if it is still this object's, so a manager that has since been replaced
  // does not wipe out its successor.
  if (Instance_ == this) Instance_ = nullptr;
}

}  // namespace dg
