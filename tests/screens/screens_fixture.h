#pragma once
// ScreensTest: the game scene as the player gets it (assets/Scenes/1.json) on the shared
// GameTest fixture, with a scripted ad SDK. Stored values a test wants at start-up go into
// store() before Boot(). The novice offer's day is over in every test unless a test says
// otherwise, so entering play opens no panel by itself.
#include <string>
#include <string_view>

#include "core/game_state_id.h"
#include "panels/ui_panel_type.h"
#include "platform/ads/scripted_ad_sdk.h"
#include "platform/log/log.h"
#include "support/game_test.h"

namespace dg {
class BasePanel;
class Button;
class GameService;
class PlayerService;
class PanelManager;
}  // namespace dg

namespace dg::testing {

class ScreensTest : public GameTest {
 protected:
  ScreensTest();

  // Loads the game scene and runs its first frame (every Start has run). With the server
  // switch off the progress service is told before the scene exists, as a login would.
  void Boot(bool serverSwitch = true);
  // Enters play, as the start menu's button does.
  void Play();
  State CurrentState();

  PanelManager& panels();
  PlayerService& wallet();
  GameService& game();
  // The open panel's type name ("PaypalReward"), or "" when none is open.
  std::string OpenPanel();
  bool IsOpen(UIPanelType type);
  // "/Canvas/SubPanels/<name>" once the panel exists.
  std::string PanelPath(UIPanelType type);

  bool Interactable(std::string_view path);

  // A rewarded video is ready from now on.
  void VideoReady() { ads.SetReady(AdFormat::RewardedVideo, true); }
  // The video on screen plays to its end (reward, then closed); the reward runs next frame.
  void WatchVideo();
  // How many analytics events named `name` the game sent.
  int Events(std::string_view name);

  static inline const std::string kMain = "/Canvas/Main";
  ScriptedAdSdk ads;
  LogCapture log;
};

}  // namespace dg::testing
