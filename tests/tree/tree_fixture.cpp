/*
 * Sets up the money tree scene for tests and reads it back through object paths, components and
 * services. The constructor can plug in scripted ads; Build then creates canvas, tip and tree and
 * runs a frame. Lookups such as board and Bar dereference what they find without a check, so Build
 * must have succeeded first. Payments and stages come from one diamond listener that compares each
 * balance with the last.
 */
#include "tree/tree_fixture.h"

#include "core/main_thread.h"
#include "panels/tip_panel.h"
#include "panels/panel_manager.h"
#include "platform/engine/resources.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/canvas_group.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/slider.h"
#include "platform/engine/ui/text.h"
#include "services/game_service.h"
#include "services/player_service.h"
#include "tree/money_game_board.h"

namespace dg::testing {
TreeTest::TreeTest(bool withAds) {
  if (withAds) hostServices.ads = &ads.emplace();
}

void TreeTest::Build() {
  MainThread::Instance();  // the dispatcher that hands the ad SDK's rewards to the game
  canvas = world().CreateObject("Canvas");
  Stretch(canvas);
  Stretch(world().CreateObject("SubPanels", canvas));
  // The tip as the scene carries it: a group to fade and a "Content" text, hidden.
  GameObject* tip = world().CreateObject("TipPanel", canvas);
  tip->AddComponent<CanvasGroup>();
  world().CreateObject("Content", tip)->AddComponent<Text>();
  tip->AddComponent<TipPanel>();
  tip->SetActive(false);
  // A failed ASSERT returns from Build alone; the calling test goes on unless it checks for the
  // failure.
  ASSERT_NE(Instantiate("Prefabs/Main/MoneyTree", canvas), nullptr);
  Step();
  ASSERT_NE(MoneyGameBoard::Instance(), nullptr);
}

MoneyGameBoard& TreeTest::board() { return *MoneyGameBoard::Instance(); }

int TreeTest::diamonds() { return PlayerService::Instance()->DiamondNum(); }

void TreeTest::SetDiamonds(int n) { PlayerService::Instance()->SetDiamondNum(n); }

Slider& TreeTest::Bar() { return *Find(kTree + "/Paypal")->GetComponent<Slider>(); }

Image& TreeTest::Marker(int index) {
  return *Find(kTree + "/Paypal/Marker" + std::to_string(index))->GetComponent<Image>();
}

int TreeTest::TreeStage() {
  GameObject* tree = board().tree();
  if (!tree) return 0;
  const std::string& name = tree->name();
  // rfind at position 0 is a prefix test: "tree12" gives 12, a name without the prefix 0.
  return name.rfind("tree", 0) == 0 ? std::stoi(name.substr(4)) : 0;
}

int TreeTest::LiveTrees() {
  GameObject* parent = Find(kTree + "/TreeParent");
  int live = 0;
  for (int i = 0; i < parent->childCount(); ++i)
    if (!parent->child(i)->destroyed()) ++live;
  return live;
}

std::string TreeTest::Tip() {
  GameObject* tip = Find("/Canvas/TipPanel");
  if (!tip->activeSelf()) return {};
  return tip->Find("Content")->GetComponent<Text>()->text();
}

bool TreeTest::IsOpen(int type) { return PanelManager::Instance()->IsOpen(static_cast<UIPanelType>(type)); }

void TreeTest::WatchPayments() {
  // A second call keeps the first listener and its baselines, so WatchPayments and CountStages can
  // both be used.
  if (watching_) return;
  watching_ = true;
  lastDiamonds_ = diamonds();
  lastStage_ = board().paypalIndex();
  PlayerService::Instance()->DiamondNumAddListener([this](int now) {
    // Only rises count: 12 to 14 records 2, while a drop to 5 just becomes the next baseline.
    if (now > lastDiamonds_) payments.push_back(now - lastDiamonds_);
    lastDiamonds_ = now;
    // The bar counts before the tap pays; every stage reached moves the stage index.
    if (board().paypalIndex() != lastStage_) ++stages;
    lastStage_ = board().paypalIndex();
  });
}

void TreeTest::CountStages() { WatchPayments(); }

}  // namespace dg::testing
