#include "flow/loading_scene.h"

#include <algorithm>
#include <memory>

#include "account/account_client.h"
#include "core/game_settings.h"
#include "core/main_thread.h"
#include "platform/engine/component_data.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"
#include "platform/host/host.h"
#include "platform/log/log.h"
#include "platform/drivers/net/ping.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/slider.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/ui_tweens.h"
#include "panels/status_contrast.h"
#include "services/display_settings.h"
#include "services/game_service.h"

namespace dg {

namespace {

constexpr int kGameScene = 1;
constexpr float kConnectingValue = 0.3f;
constexpr float kConnectingSeconds = 0.3f;
constexpr float kFillSeconds = 2.0f;

}  // namespace

void LoadingScene::Deserialize(const ComponentData& d) {
  d.Ref("LoadingSlider", LoadingSlider);
  d.Ref("State", State);
  d.Ref("Tip404", Tip404);
  d.Ref("LoadingPanel", LoadingPanel);
}

void LoadingScene::Awake() {
  // The dispatcher is made here, on the main thread, before anything hands work to it.
  MainThread::Instance();
  if (Tip404) {
    if (GameObject* retry = Tip404->Find("Retry")) _btnRetry = retry->GetComponent<Button>();
    if (GameObject* message = Tip404->Find("Message")) _txtMessage = message->GetComponent<Text>();
    if (GameObject* icon = Tip404->Find("Card/Icon")) _imgIcon = icon->GetComponent<Image>();
  }
  if (_btnRetry) {
    _btnRetry->AddListener([this] { Retry(); });
  } else {
    log::Error("LoadingScene: no button at \"Tip404/Retry\"; the retry screen cannot retry");
  }
}

void LoadingScene::Start() {
  if (host().keepScreenAwake) host().keepScreenAwake();
  display_settings::Apply(gameObject().world());
  if (State) {
    StatusContrast contrast;
    contrast.Keep(*State);
    contrast.Show(*State);
  }
  if (!LoadingSlider) {
    log::Error("LoadingScene: LoadingSlider is not set; checking the network at once");
    StartCheck();
    return;
  }
  tween::SliderValue(*LoadingSlider, kConnectingValue, kConnectingSeconds)->OnComplete([this] { StartCheck(); });
}

void LoadingScene::OnDestroy() {
  // The account component outlives this scene: it must not call back into it.
  if (AccountClient* sdk = AccountClient::Existing()) {
    sdk->LoginAction = nullptr;
    sdk->LoginFailedAction = nullptr;
  }
}

void LoadingScene::SetState(const std::string& text) {
  if (State) State->SetWording(text);
}

// ---------------------------------------------------------------- the check

void LoadingScene::StartCheck() {
  // A nonzero id means a check is still running. Two at once would share _iCounter and could each
  // go on to OnReached and register.
  if (checkRoutine_ != 0) StopRoutine(checkRoutine_);
  checkRoutine_ = StartRoutine(CheckNetwork());
}

Routine LoadingScene::CheckNetwork() {
  // The ping is looked at once a second from 0 to giveUp - 1 seconds; with the default 7
  // that is 7 looks, and the check gives up 7 seconds after it began.
  const int giveUp = std::max(1, GameConfig().network.ping_timeout_seconds);
  std::shared_ptr<PingAttempt> ping = host().Pinger().Start(GameConfig().network.reachability_host);
  _iCounter = 0;
  examinations_ = 1;
  bool finished = ping->done();
  log::Info(std::string("LoadingScene: checking the network (answered at once: ") + (finished ? "yes" : "no") + ")");
  for (;;) {
    if (finished) {
      co_await NextFrame{};
      checkRoutine_ = 0;
      OnReached();
      co_return;
    }
    co_await WaitSeconds{1.0f};
    if (_iCounter >= giveUp - 1) break;
    ++_iCounter;
    ++examinations_;
    finished = ping->done();
  }
  checkRoutine_ = 0;
  OnNoNetwork(ping->replyTimeMs());
}

void LoadingScene::OnReached() {
  if (Tip404) Tip404->SetActive(false);
  if (LoadingPanel) LoadingPanel->SetActive(false);
  log::Info("LoadingScene: the network is reachable");
  AccountClient* sdk = AccountClient::Instance();
  if (!sdk) return;
  // Both actions check that this scene still exists: the account component survives it.
  std::weak_ptr<const void> alive = gameObject().aliveToken();
  sdk->LoginAction = [this, alive] {
    // The game service is made once the login has answered, where it always was: each
    // random generator's seed is the next of the run's root (platform/random/random_seeds.h),
    // so a seeded run draws the same level rewards as before.
    GameService::Instance();
    if (!alive.expired()) Slider();
  };
  sdk->LoginFailedAction = [this, alive](AccountClient::LoginFailure why) {
    if (!alive.expired()) LoginFailed(why);
  };
  sdk->StartRegister();
}

void LoadingScene::OnNoNetwork(int replyTimeMs) {
  log::Info("LoadingScene: no network (" +
            (replyTimeMs < 0 ? std::string("no answer to the ping")
                             : "ping answered in " + std::to_string(replyTimeMs) + " ms") +
            ")");
  StopAllRoutines();
  if (StartOffline()) return;
  ShowRetryScreen(kNoNetworkMessage, kNoNetworkPicture, "Status:NoNetwork");
}

// A returning player plays without the server, on the last login's switches; a first
// start has none and waits on the retry screen.
bool LoadingScene::StartOffline() {
  AccountClient* sdk = AccountClient::Instance();
  if (!sdk || !sdk->PlayOffline()) return false;
  if (Tip404) Tip404->SetActive(false);
  if (LoadingPanel) LoadingPanel->SetActive(false);
  SetState("Status:Offline");
  Slider();
  return true;
}

void LoadingScene::ShowRetryScreen(const char* message, const char* picture, const char* status) {
  if (_txtMessage) _txtMessage->SetWording(message);
  if (_imgIcon) _imgIcon->sprite = picture;
  if (Tip404) Tip404->SetActive(true);
  if (LoadingPanel) LoadingPanel->SetActive(false);
  SetState(status);
}

// ---------------------------------------------------------------- outcomes

void LoadingScene::Retry() {
  SetState("Status:Connecting");
  if (LoadingPanel) LoadingPanel->SetActive(true);
  StartCheck();
}

void LoadingScene::LoginFailed(AccountClient::LoginFailure why) {
  switch (why) {
    case AccountClient::LoginFailure::ClockWrong:
      ShowRetryScreen(kClockWrongMessage, kClockWrongPicture, "Status:LoginFailed");
      return;
    case AccountClient::LoginFailure::Refused:
      ShowRetryScreen(kRefusedMessage, kRefusedPicture, "Status:LoginFailed");
      return;
    case AccountClient::LoginFailure::NoConnection:
      if (StartOffline()) return;
      break;
  }
  ShowRetryScreen(kServerUnreachableMessage, kNoNetworkPicture, "Status:LoginFailed");
}

void LoadingScene::Slider() {
  // A second login answer during the two-second fill would otherwise start another tween and load
  // the scene twice.
  if (filling_) return;  // the scene is already on its way out
  filling_ = true;
  if (!LoadingSlider) {
    world().LoadScene(kGameScene);
    return;
  }
  tween::SliderValue(*LoadingSlider, 1.0f, kFillSeconds)->OnComplete([this] { world().LoadScene(kGameScene); });
}

}  // namespace dg
