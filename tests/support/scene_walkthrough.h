#pragma once
// SceneWalkthrough: a game test that walks the whole game scene as a player would. Play
// runs tests/scripts/<folder>/<name>.dgs through the headless driver on scene 1, with the
// scripted ad SDK installed, and draws every `shot` offscreen: into the folder the
// environment variable names when it is set, else into a temporary folder that is removed
// afterwards.
#include <string>

#include "platform/ads/scripted_ad_sdk.h"
#include "platform/log/log.h"
#include "platform/drivers/sdl/sdl_session.h"
#include "support/game_test.h"
#include "support/temp_folder.h"

namespace dg::testing {

class SceneWalkthrough : public GameTest {
 protected:
  // `folder`: the scripts' folder under tests/scripts; `shotsVariable`: the environment
  // variable that may name the screenshots' folder ("DG_CASHOUT_SHOTS").
  SceneWalkthrough(std::string folder, std::string shotsVariable);

  // Loads scene 1 and plays the script `name`; "" when it passed, else what failed.
  std::string Play(const std::string& name);

  ScriptedAdSdk ads;
  LogCapture log_;

 private:
  TempFolder shotFolder_{"dg-shots"};
  SdlSession session_{true};
  std::string folder_;
  std::string shotsVariable_;
};

}  // namespace dg::testing
