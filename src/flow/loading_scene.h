#pragma once
// LoadingScene: the controller of the start-up scene (scene 0). It keeps the screen awake,
// moves the slider to 30 %, checks that the reachability host answers a ping, hands over
// to the account component to register and log in, and once the login answer is in fills
// the slider and loads the game scene (1). Without a reply it shows the no-network screen
// with a retry button; a login that fails shows the same screen, and the same retry runs
// the check, registration and login again. A returning player (an earlier login was
// answered) whom the network or the server does not answer plays offline instead: the
// slider fills on the last login's switches ("Status:Offline") and the account component
// logs in again in the background.
//
// Scene references (set up with the scene): LoadingSlider, State, Tip404 (the retry
// screen, hidden at first, with children "Retry" (button), "Message" (text) and
// "Card/Icon" (the picture of the cause)) and
// LoadingPanel (the connecting indicator).
#include <cstdint>
#include <string>

#include "account/account_client.h"
#include "platform/engine/component.h"
#include "platform/engine/routine.h"
#include "platform/locale/catalogue.h"

namespace dg {

class Slider;
class Text;
class Button;
class GameObject;
class Image;

class LoadingScene final : public Component {
 public:
  // What the retry screen says (and the picture beside it), by cause.
  static constexpr const char* kNoNetworkMessage = N_("No network connection.\nCheck your connection and try again.");
  static constexpr const char* kServerUnreachableMessage =
      N_("Can't reach the game server.\nCheck your connection\nand try again.");
  static constexpr const char* kClockWrongMessage =
      N_("Your device's clock is wrong.\nSet the right date and time,\nthen try again.");
  static constexpr const char* kRefusedMessage =
      N_("The game server refused\nto sign you in.\nPlease try again later.");
  static constexpr const char* kNoNetworkPicture = "Art/Loading/no_network.svg";
  static constexpr const char* kClockWrongPicture = "Art/Loading/clock_wrong.svg";
  static constexpr const char* kRefusedPicture = "Art/Loading/server_refused.svg";

  dg::Slider* LoadingSlider = nullptr;
  Text* State = nullptr;
  GameObject* Tip404 = nullptr;
  GameObject* LoadingPanel = nullptr;

  // The retry button of the no-network screen: "Status:Connecting", the indicator shown,
  // and the reachability check from its start (a check still running is dropped first).
  void Retry();
  // The account component's login completion: fills the slider in 2 s, then loads scene 1.
  void Slider();
  // The account component's login failure: the retry screen with "Status:LoginFailed",
  // saying the cause in plain words.
  void LoginFailed(AccountClient::LoginFailure why);

  // How many times the running (or last) check has looked at its ping.
  int examinations() const { return examinations_; }

  void Deserialize(const ComponentData& data) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // The reachability check: one ping, looked at once a second until the give-up time.
  Routine CheckNetwork();
  void StartCheck();
  void OnReached();
  void OnNoNetwork(int replyTimeMs);
  bool StartOffline();
  void ShowRetryScreen(const char* message, const char* picture, const char* status);
  void SetState(const std::string& text);

  Button* _btnRetry = nullptr;
  Text* _txtMessage = nullptr;
  Image* _imgIcon = nullptr;
  RoutineId checkRoutine_ = 0;
  int _iCounter = 0;  // seconds waited by the running check
  int examinations_ = 0;
  bool filling_ = false;
};

}  // namespace dg
