// The settings panel and the withdrawal history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels/ui_manager.h"
#include "platform/engine/game_object.h"
#include "platform/store/key_value_store.h"
#include "platform/time/date_time.h"
#include "platform/ui/text.h"
#include "screens/screens_fixture.h"
#include "services/game_service.h"
#include "services/player_service.h"

namespace dg::testing {
namespace {

const std::string kSet = "/Canvas/SubPanels/Set";
const std::string kHistory = "/Canvas/SubPanels/Gift";
const std::string kRows = kHistory + "/BG/Scroll View/Viewport/Content";

class SettingsHistoryTest : public ScreensTest {
 protected:
  void Start(float paypal = 0, int diamonds = 0) {
    store().SetFloat("paypal", paypal);
    store().SetInt("diamond", diamonds);
    Boot();
  }
  // A record as the withdrawal panels write it, created `daysAgo` days before now.
  void AddRecord(double daysAgo, const std::string& type, const std::string& amount, const std::string& state) {
    std::string created = DateTime::UtcNow().AddDays(-daysAgo).ToStoredText();
    game().ExchangeRecord.push_back({created, type, amount, state, "0"});
  }
  // Each live row as "time|gift|status".
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    GameObject* content = Find(kRows);
    for (int i = 0; i < content->childCount(); ++i) {
      GameObject* row = content->child(i);
      if (row->destroyed()) continue;
      auto text = [row](const char* child) { return row->Find(child)->GetComponent<Text>()->text(); };
      rows.push_back(text("Time") + "|" + text("Gift") + "|" + text("Status"));
    }
    return rows;
  }
  void OpenHistory() {
    panels().PushPanel(UIPanelType::Gift);
    Step();  // the rows of an earlier showing are removed at the end of a frame
  }
};

TEST_F(SettingsHistoryTest, TheSettingsShowTheBalances) {
  Start(12.5f, 1001);
  panels().PushPanel(UIPanelType::Set);
  Step();
  EXPECT_EQ(TextAt(kSet + "/PaypalShow/Paypal"), "12.50");
  EXPECT_EQ(TextAt(kSet + "/DiamondShow/Diamond"), "1.00k");
  ASSERT_TRUE(Press(kSet + "/Balance"));
  EXPECT_EQ(OpenPanel(), "Set") << "nothing is wired to Balance";
  ASSERT_TRUE(Press(kSet + "/Exit"));
  EXPECT_EQ(OpenPanel(), "");
}

TEST_F(SettingsHistoryTest, FromTheSettingsTheHistoryReplacesThemAndItsExitLeavesNothingOpen) {
  Start();
  panels().PushPanel(UIPanelType::Set);
  Step();
  ASSERT_TRUE(Press(kSet + "/Gift"));
  EXPECT_EQ(OpenPanel(), "Gift");
  EXPECT_FALSE(Shown(kSet));
  Step();
  ASSERT_TRUE(Press(kHistory + "/BG/Exit"));
  EXPECT_EQ(OpenPanel(), "");
}

TEST_F(SettingsHistoryTest, TheHistoryListsEveryRecordButFailedOnesInOrder) {
  Start(0, 5000);
  AddRecord(1, "Paypal", "100", "Pending");
  AddRecord(1, "Amazon", "25", "Normal");
  AddRecord(9, "Steam", "50", "Success");
  OpenHistory();
  std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], game().ExchangeRecord[0][0] + "|Paypal 100|Pending");
  EXPECT_EQ(rows[1], game().ExchangeRecord[2][0] + "|Steam 50|Success");
  EXPECT_FALSE(Shown(kHistory + "/BG/Empty"));
}

TEST_F(SettingsHistoryTest, ARecordIsShownWithTheStateItHasAfterTheRecordsAdvanced) {
  Start(0, 5000);
  AddRecord(4, "Paypal", "100", "Processing");  // its three days are over
  AddRecord(9, "Amazon", "25", "Pending");      // its eight days are over
  OpenHistory();
  std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0].find("|Pending"), std::string::npos) << rows[0];
  EXPECT_NE(rows[1].find("|Success"), std::string::npos) << rows[1];
  EXPECT_EQ(wallet().DiamondNum(), 4900) << "the processing step took its diamonds";
  EXPECT_EQ(game().ExchangeRecord[0][4], "0") << "opening the history counts no video";
}

TEST_F(SettingsHistoryTest, OpeningTheHistoryTwiceShowsEachRecordOnce) {
  Start();
  AddRecord(1, "Paypal", "100", "Pending");
  AddRecord(2, "Xbox", "10", "Pending");
  OpenHistory();
  ASSERT_EQ(Rows().size(), 2u);
  panels().PopPanel(UIPanelType::Gift);
  OpenHistory();
  EXPECT_EQ(Rows().size(), 2u);
  panels().PushPanel(UIPanelType::Gift);  // reopened while open
  Step();
  EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(SettingsHistoryTest, WithNoRecordsTheListIsEmptyAndSaysSo) {
  Start();
  AddRecord(1, "Paypal", "100", "Normal");
  OpenHistory();
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(Shown(kHistory + "/BG/Empty"));
}

TEST_F(SettingsHistoryTest, TheHistoryShowsTheBalances) {
  Start(3.456f, 42);
  OpenHistory();
  EXPECT_EQ(TextAt(kHistory + "/PaypalShow/Paypal"), "3.46");
  EXPECT_EQ(TextAt(kHistory + "/DiamondShow/Diamond"), "42");
}

}  // namespace
}  // namespace dg::testing
