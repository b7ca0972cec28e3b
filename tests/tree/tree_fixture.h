#pragma once
// TreeTest: the money tree as the game shows it — a canvas with the panel container and
// the tip, the "Prefabs/Main/MoneyTree" template under it, a scripted ad SDK — on the
// shared GameTest fixture (real store, manual clocks, the repository's assets).
//
// Stored values a test wants at start-up go into store() before Build(); Build() creates
// the objects and runs one frame so every Start has run.
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/scripted_ad_sdk.h"
#include "support/game_test.h"

namespace dg {
class MoneyGameBoard;
class Button;
class Slider;
class Image;
class GameObject;
}  // namespace dg

namespace dg::testing {

class TreeTest : public GameTest {
 protected:
  // Tests that fork a child make the fixture without the ad SDK: its event thread would
  // not exist in the child (and could hold a lock there for good).
  explicit TreeTest(bool withAds = true);

  // Builds the canvas and the tree, then runs one frame.
  void Build();

  MoneyGameBoard& board();
  int diamonds();
  void SetDiamonds(int n);
  // Presses the tap area once (a player's tap).
  void Tap() { ASSERT_TRUE(Press(kTree + "/GetMoney")); }
  Slider& Bar();
  Image& Marker(int index);
  // The stage number of the live tree ("tree7" → 7), 0 when there is none.
  int TreeStage();
  // Trees under TreeParent that are not being destroyed.
  int LiveTrees();
  // The text of the tip panel, "" while it is hidden.
  std::string Tip();
  // True when the panel manager has the panel of `type` open.
  bool IsOpen(int type);

  // Counts the PayPal stages reached by later taps (each one moves the stage index; its
  // reward panel may open later), read after every paid tap.
  void CountStages();
  int stages = 0;
  // Every paid tap's amount, in order (filled once CountStages or WatchPayments ran).
  void WatchPayments();
  std::vector<int> payments;

  static inline const std::string kTree = "/Canvas/MoneyTree";
  std::optional<ScriptedAdSdk> ads;
  GameObject* canvas = nullptr;

 private:
  bool watching_ = false;
  int lastDiamonds_ = 0;
  int lastStage_ = 0;
};

}  // namespace dg::testing
