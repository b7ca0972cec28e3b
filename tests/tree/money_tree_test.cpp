// The money tree: taps, upgrades and their costs, the twenty stages, the PayPal bar and
// the time stamp, played through the tree's own buttons.
#include <nlohmann/json.hpp>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "panels/ui_panel_type.h"
#include "platform/engine/resources.h"
#include "platform/engine/tween.h"
#include "platform/log/log.h"
#include "platform/drivers/store/disk_faults.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/time/date_time.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/skeleton_animation.h"
#include "platform/engine/ui/slider.h"
#include "platform/engine/ui/text.h"
#include "services/cash_out_switch.h"
#include "services/game_service.h"
#include "services/player_service.h"
#include "tree/money_game_board.h"
#include "tree/tree_fixture.h"

namespace dg::testing {
namespace {

// Plays the money tree from a fresh or prepared store and checks that the screen, the running game
// and the saved values agree after taps, upgrades and restarts. Stored values go in before Build,
// which loads them; actions then go through the tree's buttons or straight to the board. The crash
// tests add a third view, the save as it stands on disk, and cut a write short by a kill or a full
// device to show that values belonging together are saved together. The remaining tests cover the
// number formats, the tree stages, the PayPal bar and the time stamp, which follows play time and
// not the wall clock.
constexpr float kFrame = 1.0f / 60.0f;

class MoneyTreeTest : public TreeTest {
 protected:
  explicit MoneyTreeTest(bool withAds = true) : TreeTest(withAds) {}
  // Reads the expected cost from the same table the game ships, so a retuned table does not break
  // the tests. `entry` is the position in the list, counted from 0, and not a payout: the cost at
  // payout 3 is entry 1.
  int UpgradeCost(int entry) {
    const nlohmann::json* table = world().resources().LoadJson("Data/UpgradeData");
    return (*table)["_LevelProperties"][static_cast<size_t>(entry)]["UpgradeStandard"].get<int>();
  }
  // Both values are written before Build because the board loads them while it is built; written
  // later, they would leave the running game at its old payout and cost.
  void StartAt(int payout, int cost) {
    store().SetInt("MoneyStandard", payout);
    store().SetInt("CurUpgradeStandard", cost);
    Build();
  }
};

// Kills a forked child: no ad SDK thread that the child would lack.
class MoneyTreeCrashTest : public MoneyTreeTest {
 protected:
  MoneyTreeCrashTest() : MoneyTreeTest(/*withAds=*/false) {}
};

TEST_F(MoneyTreeTest, FreshInstallShowsPayoutTwoCostTwelveAndTheFirstTree) {
  Build();
  EXPECT_EQ(TextAt(kTree + "/Upgrade/MoneyStandard"), "2");
  EXPECT_EQ(TextAt(kTree + "/Upgrade/UpgradeNeedMoney"), "12");
  EXPECT_EQ(TextAt(kTree + "/AutoClick/Badge/Count"), "3");
  EXPECT_EQ(TextAt(kTree + "/ClickDouble/Badge/Count"), "3");
  // The starting stock of 3 is written to the store on the first build; the default of -1 would
  // show up if it were only held in memory.
  EXPECT_EQ(store().GetInt("AutoClick", -1), 3);
  EXPECT_EQ(store().GetInt("DoubleClick", -1), 3);
  EXPECT_EQ(PlayerService::Instance()->CurMoneyStandard, 2);
  EXPECT_EQ(PlayerService::Instance()->CurUpgradeStandard, 12);
  EXPECT_EQ(TreeStage(), 1);
  ASSERT_NE(board().treeAnimation(), nullptr);
  EXPECT_EQ(board().treeAnimation()->current(), "idle");
  EXPECT_TRUE(board().treeAnimation()->loop());
  // Stage 0 of the PayPal bar is already reached on a fresh install.
  EXPECT_FLOAT_EQ(Bar().value(), 0.25f);
  EXPECT_EQ(Marker(0).color, Color::Grey());
  EXPECT_EQ(Marker(1).color, Color::White());
  EXPECT_FALSE(Find(kTree + "/TimeBG")->activeSelf());
  EXPECT_FALSE(Find(kTree + "/TimeBG (1)")->activeSelf());
  EXPECT_FALSE(Find(kTree + "/Rainbow")->activeSelf());
}

// Follows one tap through its effects: the balance in the game and in the store, the tree's
// animation, and the amount that rises from the tree and goes away.
TEST_F(MoneyTreeTest, ATapPaysThePayoutPlaysTapAndFloatsTheAmount) {
  StartAt(7, 81);
  SetDiamonds(100);
  Tap();
  EXPECT_EQ(diamonds(), 107);
  EXPECT_EQ(store().GetInt("diamond"), 107);
  EXPECT_EQ(board().treeAnimation()->current(), "tap");
  EXPECT_FALSE(board().treeAnimation()->loop());

  GameObject* pool = Find(kTree + "/MoneyPool");
  ASSERT_EQ(pool->childCount(), 1);
  GameObject* amount = pool->child(0);
  EXPECT_EQ(amount->GetComponent<Text>()->text(), "+7") << "a tap pays diamonds, not dollars";
  GameObject* icon = amount->Find("Icon");
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(icon->GetComponent<Image>(), nullptr);
  EXPECT_EQ(icon->GetComponent<Image>()->sprite, "Art/diamond.svg");
  // World positions are compared here because the amount hangs under MoneyPool while its starting
  // point, TreePos, is another object.
  Vec3 start = Find(kTree + "/TreePos")->transform().position();
  EXPECT_NEAR(amount->transform().position().x, start.x, 0.01f);
  EXPECT_NEAR(amount->transform().position().y, start.y, 0.01f);

  // Half a second is longer than the 0.35 s tap animation, so the tree is back to idle, but the
  // amount is still partway up its rise of about a second.
  Advance(0.5);
  EXPECT_GT(amount->transform().localPosition().y, 0.0f);
  EXPECT_LT(amount->transform().localPosition().y, 70.0f);
  // After the tap animation the tree idles again, looping.
  EXPECT_EQ(board().treeAnimation()->current(), "idle");
  EXPECT_TRUE(board().treeAnimation()->loop());
  Advance(0.5 + 1.0 / kDecorationPosesPerSecond + 2 * kFrame);  // it ends on a decoration step
  // Counted through the pool, since `amount` points to an object that has been destroyed by now.
  EXPECT_EQ(pool->childCount(), 0) << "the floating amount is destroyed when its rise ends";
}

// One upgrade and what must follow from it. The next cost comes by one of two rules: up to payout
// 29 it is read from the table, and from 30 on it is the old cost plus 72. A row uses the first
// when costAfterEntry is 0 or more, otherwise the second.
struct UpgradeCase {
  const char* name;
  int payout;
  int cost;  // 0: the cost read from the table for `payout`
  int stageBefore;
  int stageAfter;
  bool treeReplaced;
  int costAfterEntry;  // the next cost from the table entry … (or -1)
  int costAfterPlus;   // … or the old cost plus this
};

class UpgradeTableTest : public MoneyTreeTest, public ::testing::WithParamInterface<UpgradeCase> {};

TEST_P(UpgradeTableTest, AnUpgradeRaisesThePayoutAndSetsTheNextCostAndTree) {
  const UpgradeCase& c = GetParam();
  StartAt(c.payout, c.cost);
  SetDiamonds(100000);
  ASSERT_EQ(TreeStage(), c.stageBefore);
  // Holds on to the tree standing before the upgrade, so that the test can tell later whether the
  // same object is still in place or a new one was made.
  ObjectRef before(board().tree());

  ASSERT_TRUE(Press(kTree + "/Upgrade"));

  // For 9 to 10 the cost is table entry 8; for 30 to 31 it is 963 + 72 = 1035.
  const int expectedCost = c.costAfterEntry >= 0 ? UpgradeCost(c.costAfterEntry) : c.cost + c.costAfterPlus;
  EXPECT_EQ(diamonds(), 100000 - c.cost);
  EXPECT_EQ(PlayerService::Instance()->CurMoneyStandard, c.payout + 1);
  EXPECT_EQ(store().GetInt("MoneyStandard"), c.payout + 1);
  EXPECT_EQ(TextAt(kTree + "/Upgrade/MoneyStandard"), std::to_string(c.payout + 1));
  EXPECT_EQ(PlayerService::Instance()->CurUpgradeStandard, expectedCost);
  EXPECT_EQ(store().GetInt("CurUpgradeStandard"), expectedCost);
  EXPECT_EQ(TextAt(kTree + "/Upgrade/UpgradeNeedMoney"), MoneyGameBoard::FormatUpgradeCost(expectedCost));
  EXPECT_EQ(TreeStage(), c.stageAfter);
  // An empty reference and an object marked as destroyed both mean that the old tree is gone.
  // Comparing stages would not do: 199 to 200 makes a new tree although both are stage 20.
  const bool replaced = !before || before->destroyed();
  EXPECT_EQ(replaced, c.treeReplaced);
  if (c.treeReplaced) {
    EXPECT_EQ(board().treeAnimation()->current(), "idle");
  }
  // One frame lets a replaced tree go, after which a single tree must be left, whether or not the
  // upgrade swapped it.
  Step();
  EXPECT_EQ(LiveTrees(), 1);
}

// The rows sit on the edges: 9, 29, 189 and 199 are the last payouts before a new tree is made, 29
// and 30 lie on either side of the change of cost rule, and 200 shows that the tree is kept once
// the last replacement is done.
INSTANTIATE_TEST_SUITE_P(
    Costs, UpgradeTableTest,
    ::testing::Values(UpgradeCase{"FirstUpgradeCostsTwelve", 2, 12, 1, 1, false, 1, 0},
                      UpgradeCase{"NineToTenSwapsStageOneForTwo", 9, 123, 1, 2, true, 8, 0},
                      UpgradeCase{"TwentyNineToThirty", 29, 899, 3, 4, true, 28, 0},
                      UpgradeCase{"ThirtyToThirtyOneAddsSeventyTwo", 30, 963, 4, 4, false, -1, 72},
                      UpgradeCase{"OneEightyNineToOneNinety", 189, 12000, 19, 20, true, -1, 72},
                      UpgradeCase{"OneNinetyNineToTwoHundredRemakesStageTwenty", 199, 12648, 20, 20, true, -1, 72},
                      UpgradeCase{"TwoHundredToTwoHundredOneKeepsTheTree", 200, 12720, 20, 20, false, -1, 72}),
    [](const auto& info) { return std::string(info.param.name); });

// The upgrade's debit, new payout and new cost commit as one: a child killed the moment
// the diamonds change leaves the store as it was, and without the kill all three are there.
TEST_F(MoneyTreeCrashTest, AKillDuringAnUpgradeLosesNeitherTheDiamondsNorTheUpgrade) {
  struct Case {
    int payout;
    // One row for each way of setting the next cost: from the table at payout 2, and by adding 72
    // at payout 30.
    int cost;
  } cases[] = {{2, 12}, {30, 963}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payout);
    RestartGame();
    StartAt(c.payout, c.cost);
    SetDiamonds(5000);
    // The upgrade runs and dies in a forked child, so this process keeps its own state: payout and
    // cost are as before, and the same upgrade can be made again below, this time to its end.
    ASSERT_EQ(KilledAtWalletChange(WalletValue::Diamonds, [&] { board().TouchUpgrade(); }), "");
    auto disk = OnDisk();
    EXPECT_EQ(disk->GetInt("diamond", -1), 5000);
    EXPECT_EQ(disk->GetInt("MoneyStandard", -1), c.payout);
    EXPECT_EQ(disk->GetInt("CurUpgradeStandard", -1), c.cost);

    board().TouchUpgrade();
    // The save is opened anew, as the first reading shows the disk before this upgrade.
    disk = OnDisk();
    EXPECT_EQ(disk->GetInt("diamond", -1), 5000 - c.cost);
    EXPECT_EQ(disk->GetInt("MoneyStandard", -1), c.payout + 1);
    EXPECT_EQ(disk->GetInt("CurUpgradeStandard", -1), PlayerService::Instance()->CurUpgradeStandard);
    // Makes the comparison above mean something: had the cost not moved, disk and game would agree
    // without a new cost having been saved.
    EXPECT_NE(PlayerService::Instance()->CurUpgradeStandard, c.cost);
  }
}

// The device fills up at each write of an upgrade in turn: the file holds the upgrade whole
// or not at all, the game plays on with it, and the next tap saves it once there is room.
TEST_F(MoneyTreeCrashTest, ADeviceFullAtAnyWriteOfAnUpgradeLeavesItWholeOrAbsentAndTheNextTapSavesIt) {
  disk_faults::Install();
  // Each round starts afresh and lets a later write fail: the first, the second and so on. The
  // loop ends with the round in which the upgrade finishes before its nth write, and the limit of
  // 50 stops a run that would not get there.
  for (int nth = 1;; ++nth) {
    ASSERT_LT(nth, 50) << "the upgrade never got to its end";
    SCOPED_TRACE("full from write " + std::to_string(nth));
    RestartGame();  // the store opens its save through the layer that can fail
    StartAt(2, 12);
    SetDiamonds(5000);
    bool struck = false;
    {
      // Armed after the setup, so the count of writes begins with the upgrade and not with StartAt
      // or SetDiamonds. The fault lasts until the end of this block, which gives the tap below its
      // room on the device.
      disk_faults::ScopedFault full(disk_faults::Fault::DiskFull, nth);
      board().TouchUpgrade();
      struck = disk_faults::Struck();
      // The running game has the upgrade whether or not the disk took it: 5000 - 12 = 4988
      // diamonds and payout 3.
      EXPECT_EQ(diamonds(), 5000 - 12);
      EXPECT_EQ(PlayerService::Instance()->CurMoneyStandard, 3);
      auto disk = OnDisk();
      // The payout on disk decides which state the other two must match. Old payout with new
      // diamonds, or the reverse, would be half an upgrade.
      const bool upgraded = disk->GetInt("MoneyStandard", -1) == 3;
      EXPECT_EQ(disk->GetInt("diamond", -1), upgraded ? 5000 - 12 : 5000);
      EXPECT_EQ(disk->GetInt("CurUpgradeStandard", -1), upgraded ? PlayerService::Instance()->CurUpgradeStandard : 12);
      if (struck) {
        EXPECT_FALSE(upgraded) << "the file took the upgrade while it was full";
      }
    }
    // An ordinary tap carries the unsaved upgrade to disk along with its own 3 diamonds: 4988 + 3
    // = 4991, payout 3 and the new cost.
    Tap();
    auto disk = OnDisk();
    EXPECT_EQ(disk->GetInt("diamond", -1), diamonds());
    EXPECT_EQ(disk->GetInt("MoneyStandard", -1), 3);
    EXPECT_EQ(disk->GetInt("CurUpgradeStandard", -1), PlayerService::Instance()->CurUpgradeStandard);
    if (!struck) break;  // the upgrade wrote less than nth times: every write has been tried
  }
}

// A tap that reaches a PayPal stage stores the stage and its diamonds as one.
TEST_F(MoneyTreeCrashTest, AKillDuringATapThatReachesAStageKeepsStageAndDiamondsTogether) {
  Build();
  SetDiamonds(100);
  // Four taps leave the bar one short of its next stage, with 100 + 4 * 2 = 108 diamonds; the
  // fifth, made in the child that is killed, is the one that reaches it.
  for (int i = 0; i < 4; ++i) Tap();
  const int before = diamonds();
  ASSERT_EQ(KilledAtWalletChange(WalletValue::Diamonds, [&] { board().TouchGetMoney(); }), "");
  auto disk = OnDisk();
  EXPECT_EQ(disk->GetInt("diamond", -1), before);
  EXPECT_EQ(disk->GetInt("PaypalIndex", 0), 0) << "the stage was reached without its diamonds";
  // The parent process did not take part in the killed tap, so its count still stands at four and
  // this tap reaches the stage.
  Tap();
  disk = OnDisk();
  EXPECT_EQ(disk->GetInt("diamond", -1), before + 2);
  EXPECT_EQ(disk->GetInt("PaypalIndex", -1), 1);
}

TEST_F(MoneyTreeTest, UpgradingWithoutEnoughDiamondsShowsTheTipAndChangesNothing) {
  Build();
  SetDiamonds(11);
  GameObject* tree = board().tree();
  ASSERT_TRUE(Press(kTree + "/Upgrade"));
  EXPECT_EQ(Tip(), "You don't have enough diamonds");
  EXPECT_EQ(diamonds(), 11);
  EXPECT_EQ(PlayerService::Instance()->CurMoneyStandard, 2);
  EXPECT_EQ(PlayerService::Instance()->CurUpgradeStandard, 12);
  // The starting payout 2 and cost 12 live in the game without being stored, and a refused upgrade
  // must not write them either.
  EXPECT_FALSE(store().HasKey("MoneyStandard"));
  EXPECT_FALSE(store().HasKey("CurUpgradeStandard"));
  EXPECT_EQ(TextAt(kTree + "/Upgrade/MoneyStandard"), "2");
  EXPECT_EQ(board().tree(), tree);

  SetDiamonds(12);  // exactly the cost is enough
  ASSERT_TRUE(Press(kTree + "/Upgrade"));
  EXPECT_EQ(diamonds(), 0);
  EXPECT_EQ(PlayerService::Instance()->CurMoneyStandard, 3);
}

// Short forms keep three significant digits and drop trailing zeros: 12720 gives 12.7K and 1010
// gives 1.01K. A value that rounds up to a thousand of its unit moves to the next one, so 999999
// reads 1M and not 1000K.
TEST(UpgradeCostText, BelowAThousandPlainThenCompactWithoutAThousandOfAUnit) {
  const std::pair<int, const char*> cases[] = {{0, "0"},        {12, "12"},       {999, "999"},     {1000, "1K"},
                                               {1010, "1.01K"}, {2550, "2.55K"},  {12720, "12.7K"}, {999999, "1M"},
                                               {2000000, "2M"}, {999999999, "1B"}};
  for (auto [cost, text] : cases) EXPECT_EQ(MoneyGameBoard::FormatUpgradeCost(cost), text) << cost;
}

// A stage covers ten payouts: payout / 10 + 1 in whole numbers, held at 20. So 29 gives 2 + 1 = 3,
// 30 gives 4, and 5000 stays at 20.
TEST(TreeStages, PayoutPicksTheStage) {
  const std::pair<int, int> cases[] = {{0, 1},  {2, 1},    {9, 1},    {10, 2},   {19, 2},   {29, 3},
                                       {30, 4}, {180, 19}, {189, 19}, {190, 20}, {199, 20}, {5000, 20}};
  for (auto [payout, stage] : cases)
    EXPECT_EQ(MoneyGameBoard::TreeTemplatePath(payout), "Prefabs/FrondTree/tree" + std::to_string(stage)) << payout;
}

TEST_F(MoneyTreeTest, EveryStageTemplateHasItsOwnArtAndTheTwoAnimations) {
  Build();
  // Collects the picture of each stage; the set drops duplicates, so a size of 20 at the end means
  // no two stages share their art.
  std::set<std::string> sprites;
  for (int stage = 1; stage <= 20; ++stage) {
    GameObject* tree = Instantiate("Prefabs/FrondTree/tree" + std::to_string(stage), canvas);
    ASSERT_NE(tree, nullptr);
    auto* skeleton = tree->GetComponent<SkeletonAnimation>();
    ASSERT_NE(skeleton, nullptr) << stage;
    EXPECT_EQ(skeleton->state().current(), "idle");
    // The template, not the renderer, says how each animation moves.
    EXPECT_EQ(skeleton->state().MotionOf("idle").shape, MotionShape::Sway) << stage;
    EXPECT_EQ(skeleton->state().MotionOf("tap").shape, MotionShape::Squash) << stage;
    EXPECT_FLOAT_EQ(skeleton->state().Duration("idle"), 2.4f) << stage;
    EXPECT_FLOAT_EQ(skeleton->state().Duration("tap"), 0.35f) << stage;
    auto* image = tree->GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(std::filesystem::exists(world().resources().FilePath(image->sprite))) << image->sprite;
    EXPECT_FALSE(image->raycastTarget) << "the tap area, not the tree, takes the taps";
    sprites.insert(image->sprite);
  }
  EXPECT_EQ(sprites.size(), 20u);
}

TEST_F(MoneyTreeTest, StoredPayoutAndCostAreShownWithTheirTree) {
  StartAt(57, 2550);
  EXPECT_EQ(TextAt(kTree + "/Upgrade/MoneyStandard"), "57");
  EXPECT_EQ(TextAt(kTree + "/Upgrade/UpgradeNeedMoney"), "2.55K");
  EXPECT_EQ(TreeStage(), 6);
}

// Large stored values show in the upgrade box's short forms, on one line of a few characters.
struct LargeUpgradeCase {
  int payout, cost;
  const char* payoutText;
  const char* costText;
};
class MoneyTreeLargeValuesTest : public MoneyTreeTest, public ::testing::WithParamInterface<LargeUpgradeCase> {};

TEST_P(MoneyTreeLargeValuesTest, PayoutAndCostShowInTheirShortForms) {
  StartAt(GetParam().payout, GetParam().cost);
  EXPECT_EQ(TextAt(kTree + "/Upgrade/MoneyStandard"), GetParam().payoutText);
  // A short form longer than three characters is written smaller, or it wraps in the box.
  const int size = ComponentAt<Text>(kTree + "/Upgrade/MoneyStandard", "text").fontSize;
  // Characters are counted, not the value: 9999 shows as 10K and keeps size 30, while 999000 shows
  // as 999K, four characters, and must be smaller.
  if (std::string(GetParam().payoutText).size() > 3) EXPECT_LT(size, 30);
  else EXPECT_EQ(size, 30);
  EXPECT_EQ(TextAt(kTree + "/Upgrade/UpgradeNeedMoney"), GetParam().costText);
}

INSTANTIATE_TEST_SUITE_P(Edges, MoneyTreeLargeValuesTest,
                         ::testing::Values(LargeUpgradeCase{999, 1000, "999", "1K"},
                                           LargeUpgradeCase{1234, 1010, "1.23K", "1.01K"},
                                           LargeUpgradeCase{9999, 999999, "10K", "1M"},
                                           LargeUpgradeCase{999000, 1000, "999K", "1K"},
                                           LargeUpgradeCase{12345, 999999999, "12.3K", "1B"}));

// Values outside their range are replaced at load by those of a fresh install, and the log names
// the key. A payout of -4 would otherwise make a tap cost diamonds, and a PayPal index of 9 lies
// beyond the bar's four markers.
TEST_F(MoneyTreeTest, DamagedStoredValuesFallBackWithALogLine) {
  LogCapture log;
  store().SetInt("MoneyStandard", -4);
  store().SetInt("CurUpgradeStandard", -100);
  store().SetInt("PaypalIndex", 9);
  Build();
  EXPECT_EQ(PlayerService::Instance()->CurMoneyStandard, 2);
  EXPECT_EQ(PlayerService::Instance()->CurUpgradeStandard, 12);
  EXPECT_EQ(board().paypalIndex(), 0);
  EXPECT_TRUE(log.Contains("\"MoneyStandard\""));
  EXPECT_TRUE(log.Contains("\"CurUpgradeStandard\""));
  EXPECT_TRUE(log.Contains("\"PaypalIndex\""));
  SetDiamonds(10);
  Tap();
  EXPECT_EQ(diamonds(), 12) << "a tap never takes diamonds away";
}

// ---------------------------------------------------------------- PayPal bar

TEST_F(MoneyTreeTest, PaypalBarFirstCycleHasThreeStagesLaterCyclesFour) {
  Build();
  CountStages();
  const bool panelExists = world().resources().Exists("Prefabs/Panel/PaypalRewardPanel");
  // Taps 1–4 fill the quarter toward marker 1.
  for (int i = 1; i <= 4; ++i) {
    Tap();
    EXPECT_FLOAT_EQ(Bar().value(), 0.25f + i * 0.05f);
  }
  EXPECT_EQ(stages, 0);
  Tap();
  EXPECT_EQ(stages, 1);
  EXPECT_EQ(board().paypalIndex(), 1);
  EXPECT_EQ(store().GetInt("PaypalIndex", -9), 1);
  EXPECT_EQ(Marker(1).color, Color::Grey());
  // A quarter of the bar per marker reached: index 1 means markers 0 and 1, so 2 * 0.25 = 0.5.
  EXPECT_FLOAT_EQ(Bar().value(), 0.5f);
  if (panelExists) {
    EXPECT_TRUE(IsOpen(static_cast<int>(UIPanelType::PaypalReward)));
  }

  for (int i = 0; i < 10; ++i) Tap();
  EXPECT_EQ(stages, 3) << "a fresh install's first cycle opens the reward three times";
  EXPECT_EQ(board().paypalIndex(), -1);
  EXPECT_EQ(store().GetInt("PaypalIndex", -9), -1);
  EXPECT_FLOAT_EQ(Bar().value(), 0.0f);
  for (int m = 0; m < 4; ++m) EXPECT_EQ(Marker(m).color, Color::White()) << m;

  for (int i = 0; i < 20; ++i) Tap();
  EXPECT_EQ(stages, 7) << "every later cycle opens it four times";
  EXPECT_EQ(board().paypalIndex(), -1);
  EXPECT_EQ(diamonds(), 35 * 2) << "every tap paid as well";
}

TEST_F(MoneyTreeTest, PaypalStageSurvivesARestart) {
  Build();
  for (int i = 0; i < 7; ++i) Tap();  // stage 1 reached, two taps toward the next
  RestartGame();
  Build();
  EXPECT_EQ(board().paypalIndex(), 1);
  EXPECT_EQ(board().paypalClickIndex(), 0) << "taps toward the next stage are not kept";
  EXPECT_EQ(Marker(0).color, Color::Grey());
  EXPECT_EQ(Marker(1).color, Color::Grey());
  EXPECT_EQ(Marker(2).color, Color::White());
  EXPECT_FLOAT_EQ(Bar().value(), 0.5f);
}

TEST_F(MoneyTreeTest, WithTheSwitchOffTheBarIsHiddenAndNothingCounts) {
  // Turned off before Build, so the bar is hidden from the start.
  CashOutSwitch::Set(false);
  Build();
  CountStages();
  EXPECT_FALSE(Find(kTree + "/Paypal")->activeSelf());
  for (int i = 0; i < 20; ++i) Tap();
  EXPECT_EQ(stages, 0);
  EXPECT_EQ(board().paypalClickIndex(), 0);
  EXPECT_EQ(board().paypalIndex(), 0);
  EXPECT_FALSE(store().HasKey("PaypalIndex"));
  EXPECT_FALSE(IsOpen(static_cast<int>(UIPanelType::PaypalReward)));
  EXPECT_EQ(diamonds(), 40);
  // Nothing on screen speaks of dollars: a tap's floating amount is its diamonds.
  GameObject* pool = Find(kTree + "/MoneyPool");
  ASSERT_GT(pool->childCount(), 0);
  // The last child of the pool is the newest amount; older ones may still be rising.
  EXPECT_EQ(pool->child(pool->childCount() - 1)->GetComponent<Text>()->text(), "+2");
}

// ---------------------------------------------------------------- time stamp

TEST_F(MoneyTreeTest, LastTimeIsStampedEveryThreeSecondsOfPlay) {
  Build();
  Advance(2.9);
  EXPECT_FALSE(store().HasKey("LastTime"));
  // Play time and wall time are moved separately. The wall clock goes ahead by 3 s here, and the
  // stamp, due when play time passes 3 s, must hold this later time.
  AdvanceWall(3);
  Advance(0.2);
  ASSERT_TRUE(store().HasKey("LastTime"));
  auto first = DateTime::ParseStoredText(store().GetString("LastTime"));
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, DateTime::UtcNow());

  AdvanceWall(100);  // the wall clock alone writes nothing
  EXPECT_EQ(DateTime::ParseStoredText(store().GetString("LastTime")), first);
  // Play time is now 5.9 s, just short of the second stamp at 6 s; the next 0.2 s passes it, and
  // the stamp then takes in the 100 s of wall time as well.
  Advance(2.8);
  EXPECT_EQ(DateTime::ParseStoredText(store().GetString("LastTime")), first);
  Advance(0.2);
  EXPECT_EQ(DateTime::ParseStoredText(store().GetString("LastTime")), DateTime::UtcNow());
  // The stored date is written with slashes, as in 2025/12/01, so a dash would mean another
  // format.
  EXPECT_EQ(store().GetString("LastTime").find('-'), std::string::npos);
}

TEST_F(MoneyTreeTest, HidingOrQuittingOnlyLogs) {
  Build();
  LogCapture log;
  // One second is less than the three a regular stamp needs, so a LastTime found at the end could
  // have come from the quitting or the hiding alone.
  Advance(1);
  world().SendApplicationQuit();
  Find(kTree)->SetActive(false);
  EXPECT_TRUE(log.Contains("OnApplicationQuit退出"));
  EXPECT_TRUE(log.Contains("OnDisable退出"));
  EXPECT_FALSE(store().HasKey("LastTime"));
}

}  // namespace
}  // namespace dg::testing
