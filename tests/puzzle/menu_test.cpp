// The start menu, the level-select panel with its recycling list, and the level-complete panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flow/game_manager.h"
#include "panels/base_panel.h"
#include "panels/panel_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/scroll_rect.h"
#include "platform/engine/ui/text.h"
#include "puzzle/level_item.h"
#include "puzzle/level_select_panel.h"
#include "puzzle/between_levels_panel.h"
#include "puzzle/puzzle_fixture.h"
#include "puzzle/scroll_move.h"
#include "services/level_progress.h"
#include "services/game_service.h"
#include "services/player_service.h"

namespace dg::testing {
namespace {

// Sound index handed to Played(). Tests call ClearSounds() first, so the count covers only the
// presses made after it.
constexpr int kClick = 1;
const std::string kMenu = "/Canvas/Menu";

class MenuTest : public PuzzleTest {
 protected:
  PanelManager& panels() { return *PanelManager::Instance(); }
  // Builds a scene path from the panel type, so it depends on PanelTypeName returning the exact
  // name of the panel's object under SubPanels.
  std::string Panel(UIPanelType type) { return std::string("/Canvas/SubPanels/") + PanelTypeName(type); }
};

TEST_F(MenuTest, TheSettingButtonIsThereWithTheServerSwitchOffToo) {
  Boot(/*serverSwitch=*/false);
  EXPECT_TRUE(Find(kMenu + "/TopBar/Setting")->activeInHierarchy());
  EXPECT_TRUE(Find(kMenu + "/Start")->activeInHierarchy());
}

TEST_F(MenuTest, TheSettingButtonShowsWithTheSwitchOn) {
  Boot();
  EXPECT_TRUE(Find(kMenu + "/TopBar/Setting")->activeInHierarchy());
}

TEST_F(MenuTest, EachButtonClicksThenDoesItsJob) {
  Boot();
  struct Case {
    const char* button;
    UIPanelType panel;
  } cases[] = {
      {"Level Select", UIPanelType::LevelSelect},
      {"Store", UIPanelType::PrizeRedeem},
      {"TopBar/Setting", UIPanelType::Set},
  };
  // Start is kept out of this table and pressed last, because it deactivates the menu that holds
  // these buttons.
  for (const Case& c : cases) {
    ClearSounds();
    ASSERT_TRUE(Press(kMenu + "/" + c.button)) << c.button;
    EXPECT_EQ(Played(kClick), 1) << c.button;
    EXPECT_TRUE(panels().IsOpen(c.panel)) << c.button;
    // Closes the panel before the next button is pressed, so each pass starts from the bare menu.
    panels().PopPanel(c.panel);
  }
  ClearSounds();
  ASSERT_TRUE(Press(kMenu + "/Start"));
  EXPECT_EQ(Played(kClick), 1);
  EXPECT_EQ(CurrentState(), State::GameState);
  EXPECT_FALSE(Find(kMenu)->activeSelf());
}

TEST_F(MenuTest, TheLevelSelectShowsTheBalancesAndClosesOnExit) {
  // The saved balances are written before Boot. They cover two formats: 12.5 gains a second
  // decimal, and 1500 is shortened to thousands.
  store().SetFloat("paypal", 12.5f);
  store().SetInt("diamond", 1500);
  Boot();
  panels().PushPanel(UIPanelType::LevelSelect);
  Step();
  std::string path = Panel(UIPanelType::LevelSelect);
  EXPECT_EQ(TextAt(path + "/PaypalShow/Paypal"), "12.50");
  EXPECT_EQ(TextAt(path + "/DiamondShow/Diamond"), "1.5K");
  // No Step and no reopening come between this change and the check below, so the open panel's
  // text has to change within the call itself. 20 is small enough to be shown without a suffix.
  wallet().SetDiamondNum(20);
  EXPECT_EQ(TextAt(path + "/DiamondShow/Diamond"), "20") << "kept current by the wallet";
  ClearSounds();
  ASSERT_TRUE(Press(path + "/Exit"));
  EXPECT_FALSE(panels().IsOpen(UIPanelType::LevelSelect));
  EXPECT_EQ(Played(kClick), 1) << "every press clicks, Exit too";
  // Opened again, it is the same panel and its list is not built twice.
  panels().PushPanel(UIPanelType::LevelSelect);
  Step();
  // A list built a second time on reopening would leave more children under Content than
  // instantiatCount.
  EXPECT_EQ(Find(path + "/List/Content")->childCount(),
            Find(path + "/List")->GetComponent<ScrollMove>()->instantiatCount);
}

TEST_F(MenuTest, WithTheSwitchOffTheLevelSelectHidesThePaypalDisplay) {
  Boot(/*serverSwitch=*/false);
  panels().PushPanel(UIPanelType::LevelSelect);
  Step();
  std::string path = Panel(UIPanelType::LevelSelect);
  // activeSelf reads the display's own flag, so the check cannot pass merely because a parent is
  // hidden. The diamond check uses activeInHierarchy, which also proves that the panel around it
  // is showing.
  EXPECT_FALSE(Find(path + "/PaypalShow")->activeSelf());
  EXPECT_TRUE(Find(path + "/DiamondShow")->activeInHierarchy());
}

// The list shows the player's progress on whatever part of it is on screen: the rows near
// the current level when it opens, the far end after a scroll. Hundreds of rows still take
// only the handful of row objects the view needs.
TEST_F(MenuTest, TheLevelListShowsProgressOnEveryRowItShows) {
  Boot();
  // The same panel is reopened for each case, so rows must be refreshed and not just filled once.
  // Layouts are only ever added, which is why the layouts column must not decrease from one case
  // to the next.
  struct Case {
    int current;
    int layouts;
  } cases[] = {{1, 1000}, {3, 1000}, {250, 1000}, {1005, 1000}, {1020, 1100}};
  std::string path = Panel(UIPanelType::LevelSelect);
  for (const Case& c : cases) {
    SCOPED_TRACE("current " + std::to_string(c.current) + ", " + std::to_string(c.layouts) + " layouts");
    // Adds only the missing keys, assuming the existing ones run from 1 without gaps. After the
    // first case has filled up to 1000, the next three add nothing and the last adds 1001 to 1100.
    for (int key = static_cast<int>(levels().Layouts().size()) + 1; key <= c.layouts; ++key)
      levels().ReplaceLayout(key, levels().Layouts().at(1));
    // Must be stored before the push, since the list is checked against the progress it finds on
    // opening.
    store().SetInt("curlevel", c.current);
    panels().PushPanel(UIPanelType::LevelSelect);
    Step();
    auto* list = Find(path + "/List")->GetComponent<ScrollMove>();
    auto* scroll = Find(path + "/List")->GetComponent<ScrollRect>();
    // Current level 1005 with 1000 layouts gives 1006 rows, while 1020 with 1100 layouts gives
    // 1100, because the locked row already lies within the layouts.
    int rows = std::max(c.layouts, c.current + 1);
    EXPECT_EQ(list->itemCount, rows) << "every layout, and one locked row past the current level";
    EXPECT_EQ(Find(path + "/List/Content")->childCount(), list->instantiatCount) << "no row objects beyond the view's";
    // Run after opening, at the bottom and at the top, so recycled row objects are checked as well
    // as fresh ones. Each expectation is derived from the level the row claims to show.
    auto expectRowsFollowProgress = [&] {
      for (GameObject* item : list->items) {
        // Inactive items show no row, so whatever level data they hold is not checked.
        if (!item->activeSelf()) continue;
        auto* row = item->GetComponent<LevelItem>();
        int level = row->_iLevelID;
        std::string name = "Level " + std::to_string(level);
        EXPECT_EQ(item->name(), name);
        EXPECT_EQ(item->Find("Caption")->GetComponent<Text>()->text(), "LEVEL " + std::to_string(level)) << name;
        // With current level 3, row 2 has the Tick and can be pressed, row 3 has neither mark and
        // can be pressed, and row 4 has the Image and cannot.
        EXPECT_EQ(item->Find("Tick")->activeSelf(), level < c.current) << name;
        EXPECT_EQ(item->Find("Image")->activeSelf(), level > c.current) << name;
        EXPECT_EQ(item->GetComponent<Button>()->interactable(), level <= c.current) << name;
        EXPECT_EQ(row->progress(), ProgressOfLevel(level, c.current)) << name;
        // Levels count from 1 but positions from 0, and y falls going down: level 1 sits at 0 and
        // level 3 at minus two item heights.
        EXPECT_FLOAT_EQ(item->transform().anchoredPosition.y, -list->itemHeight * static_cast<float>(level - 1))
            << name;
      }
    };
    // It opens with the current level's row on screen.
    GameObject* current = Find(path + "/List/Content/Level " + std::to_string(c.current));
    ASSERT_NE(current, nullptr);
    float top = scroll->contentPosition().y;
    // Row positions are negative downwards while the scroll offset is positive, so the sign is
    // flipped before comparing. The two checks below require the whole row to be in view, not just
    // an edge of it.
    float rowTop = -current->transform().anchoredPosition.y;
    EXPECT_GE(rowTop, top);
    EXPECT_LE(rowTop + list->itemHeight, top + scroll->ViewportHeight());
    expectRowsFollowProgress();
    // Down to the end and back to the top, as a finger would.
    for (float y = top; y < list->itemHeight * static_cast<float>(rows); y += 40) scroll->SetContentPosition({0, y});
    EXPECT_NE(Find(path + "/List/Content/Level " + std::to_string(rows)), nullptr) << "the last row";
    expectRowsFollowProgress();
    // The bound of -40 lets the last target land at or just above zero, so the top is reached
    // whatever offset the loop starts from.
    for (float y = scroll->contentPosition().y; y > -40; y -= 40) scroll->SetContentPosition({0, y});
    EXPECT_NE(Find(path + "/List/Content/Level 1"), nullptr) << "the first row";
    expectRowsFollowProgress();
    panels().PopPanel(UIPanelType::LevelSelect);
  }
}

TEST_F(MenuTest, ALockedRowCannotBePlayed) {
  store().SetInt("curlevel", 2);
  Boot();
  ASSERT_TRUE(Press(kMenu + "/Level Select"));
  Step();
  std::string path = Panel(UIPanelType::LevelSelect);
  // Calls the panel directly, bypassing the button, so the refusal must come from PlayLevel
  // itself. With current level 2, level 3 is the first locked one.
  Find(path)->GetComponent<LevelSelectPanel>()->PlayLevel(3);
  // The result of the press is not checked; what counts is that the panel, the state and the
  // replay level below are unchanged.
  Press(path + "/List/Content/Level 4");
  EXPECT_TRUE(panels().IsOpen(UIPanelType::LevelSelect));
  EXPECT_EQ(CurrentState(), State::MenuState);
  EXPECT_EQ(levels().ReplayLevel(), 0);
}

// ---- The recycling list ----

class ScrollMoveTest : public PuzzleTest {
 protected:
  // A view 350 high over rows of the real row template (90 high) 10 apart: 3.5 rows.
  void SetUp() override {
    GameObject* view = world().CreateObject("View");
    view->transform().sizeDelta = {400, 350};
    GameObject* content = world().CreateObject("Content", view);
    // Anchored and pivoted at the top edge and stretched to the view's width, so the content grows
    // downwards when the list sets its height.
    content->transform().anchorMin = {0, 1};
    content->transform().anchorMax = {1, 1};
    content->transform().pivot = {0.5f, 1};
    content->transform().sizeDelta = {0, 0};
    scroll = view->AddComponent<ScrollRect>();
    scroll->content = &content->transform();
    list = view->AddComponent<ScrollMove>();
    list->scrollRect = scroll;
    list->gridRect = &content->transform();
    list->spacing = {0, 10};
    list->itemTemplate = "Prefabs/LevelSelect/LevelItem";
    list->itemCount = 10;
    // The list's fields must all be set before this Step; the tests expect the items to exist once
    // it returns.
    Step();
  }
  // Row texts of the live items, top to bottom.
  std::vector<std::string> Rows() {
    // The order comes straight from list->items, so comparing the result also checks that
    // recycling keeps that container in top-to-bottom order.
    std::vector<std::string> rows;
    for (GameObject* item : list->items) rows.push_back(item->Find("Text")->GetComponent<Text>()->text());
    return rows;
  }
  void ScrollTo(float y) { scroll->SetContentPosition({0, y}); }
  // Every live item sits at the position of the row it shows.
  void ExpectPlaced() {
    for (GameObject* item : list->items) {
      int row = std::stoi(item->Find("Text")->GetComponent<Text>()->text());
      // Rows count from 0 here, and the pitch is 90 plus the 10 gap, so row 5 belongs at -500
      // whichever object shows it.
      EXPECT_FLOAT_EQ(item->transform().anchoredPosition.y, -100.0f * row) << item->name();
    }
  }
  ScrollRect* scroll = nullptr;
  ScrollMove* list = nullptr;
};

TEST_F(ScrollMoveTest, TenRowsInAThreeAndAHalfRowViewTakeFiveItems) {
  EXPECT_FLOAT_EQ(list->itemHeight, 100);
  // Five is the most rows the view can touch at once: at offset 60 it spans 60 to 410, which
  // reaches rows 0 to 4.
  EXPECT_EQ(list->instantiatCount, 5);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  EXPECT_FLOAT_EQ(list->gridRect->rect().height, 1000) << "the content stands for all ten rows";
  EXPECT_EQ(list->items.front()->name(), "item0");
  EXPECT_EQ(list->items.back()->name(), "item4");
  ExpectPlaced();
}

TEST_F(ScrollMoveTest, RowsLeavingTheTopComeBackBelowAndTheOtherWayRound) {
  ScrollTo(101);  // a little more than one row up
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(list->items.back()->name(), "item0") << "the item that showed 0 now shows 5";
  ExpectPlaced();
  ScrollTo(350);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"3", "4", "5", "6", "7"}));
  ScrollTo(650);  // the bottom
  // The largest offset is 1000 - 350 = 650. Row 5 has already left the view there, but its item
  // stays, since moving it below would need a row 10.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"5", "6", "7", "8", "9"}));
  EXPECT_EQ(list->botomIndex, 9) << "never past the last row";
  ExpectPlaced();
  for (float y = 610; y > 0; y -= 40) ScrollTo(y);  // back up a wheel notch at a time
  ScrollTo(0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  // Five moves down and five back up bring the items round to their starting order.
  EXPECT_EQ(list->items.front()->name(), "item0");
  ExpectPlaced();
}

TEST_F(ScrollMoveTest, StoppingExactlyOnARowEdgeNeverShowsARowAboveTheFirst) {
  // 100 is exactly one row pitch, the boundary at which a row has just left the view; the other
  // scrolling test uses 101 to land beyond it.
  ScrollTo(100);
  ScrollTo(50);
  ScrollTo(0);
  for (const std::string& row : Rows()) EXPECT_GE(std::stoi(row), 0);
  EXPECT_EQ(list->upIndex, 0);
}

// ---- The level-complete panel ----

TEST_F(MenuTest, TheLevelCompletePanelSettlesTheDiamondsAndSlidesInAndOut) {
  Boot();
  Play();
  // The total of 170 already includes the 20 picked up in the level, so the display splits it into
  // 170 - 20 = 150 plus the pending 20.
  wallet().SetDiamondNum(150);
  wallet().SetPickedLevelDiamonds(20);
  wallet().SetDiamondNum(170);
  ASSERT_EQ(TextAt(kMain + "/UPBG/DiamondShow/Diamond"), "150+20");
  panels().PushPanel(UIPanelType::Midfield);
  GameObject* panel = Find(Panel(UIPanelType::Midfield));
  auto* midfield = panel->GetComponent<BetweenLevelsPanel>();
  ASSERT_NE(midfield, nullptr);
  EXPECT_EQ(wallet().PickedLevelDiamonds(), 0);
  EXPECT_EQ(TextAt(kMain + "/UPBG/DiamondShow/Diamond"), "170") << "the pending part is settled";
  // Read before any time advances, and kept to compare with where the panel ends up after closing.
  Vec3 origin = midfield->_v3OriginPos;
  EXPECT_GT(origin.y, 900) << "it waits above the screen";
  Advance(0.5);
  EXPECT_GT(panel->transform().localPosition().y, 1.0f) << "still sliding";
  // Brings the total to 1.1, by which time the slide must have finished.
  Advance(0.6);
  EXPECT_NEAR(panel->transform().localPosition().y, 0.0f, 1e-3f);
  EXPECT_NEAR(panel->transform().localPosition().x, 0.0f, 1e-3f);

  ClearSounds();
  ASSERT_TRUE(Press(Panel(UIPanelType::Midfield) + "/Home"));
  EXPECT_EQ(CurrentState(), State::MenuState);
  // Home went back to the menu without popping the panel, so play is resumed here before Continue
  // is pressed on the same panel. The sounds are not cleared in between, so the count of 2 covers
  // Home and Continue.
  Play();
  ASSERT_TRUE(Press(Panel(UIPanelType::Midfield) + "/Continue"));
  EXPECT_EQ(Played(kClick), 2) << "each press clicks once";

  panels().PopPanel(UIPanelType::Midfield);
  Advance(1.1);
  EXPECT_NEAR(panel->transform().localPosition().y, origin.y, 1e-3f) << "back where it started";
  // Because the panel stays active after closing, activeSelf cannot tell whether it is open.
  EXPECT_TRUE(panel->activeSelf()) << "it slides instead of hiding";
}

TEST_F(MenuTest, TheLevelCompletePanelsContinueResumesPlay) {
  Boot();
  panels().PushPanel(UIPanelType::Midfield);
  // Shows that pushing the panel leaves the state alone, so the change to GameState below is due
  // to the press.
  ASSERT_EQ(CurrentState(), State::MenuState);
  ASSERT_TRUE(Press(Panel(UIPanelType::Midfield) + "/Continue"));
  EXPECT_EQ(CurrentState(), State::GameState);
}

}  // namespace
}  // namespace dg::testing
