// The settings panel and the withdrawal history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_clips.h"
#include "panels/panel_manager.h"
#include "platform/engine/game_object.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/time/date_time.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/text.h"
#include "screens/screens_fixture.h"
#include "services/game_service.h"
#include "services/player_service.h"
#include "services/sound_switches.h"
#include "services/withdrawal_records.h"

namespace dg::testing {
namespace {

const std::string kSet = "/Canvas/SubPanels/Set";
// The withdrawal history is the panel of type Gift, which is why its path ends in that name.
const std::string kHistory = "/Canvas/SubPanels/Gift";
const std::string kRows = kHistory + "/BG/Scroll View/Viewport/Content";

// Start seeds the balances and boots but stays in the menu; tests that need play call Play
// themselves. AddRecord works on the live record list, so it is called after Start, and the
// history is opened after that, because its rows are built from the list as it stands on opening.
class SettingsHistoryTest : public ScreensTest {
 protected:
  // The balances go into the store before Boot, so the game starts with them as if from an earlier
  // session.
  void Start(float paypal = 0, int diamonds = 0) {
    store().SetFloat("paypal", paypal);
    store().SetInt("diamond", diamonds);
    Boot();
  }
  // A record as the withdrawal panels write it, created `daysAgo` days before now.
  void AddRecord(double daysAgo, const std::string& type, const std::string& amount, const std::string& state) {
    std::string created = DateTime::UtcNow().AddDays(-daysAgo).ToStoredText();
    // Copies the list, appends and hands the whole list back, which keeps earlier records and
    // their order. The fields are creation time, type, amount, state and the count of watched
    // videos, so tests read the time at index 0 and the count at index 4.
    std::vector<ExchangeRecordFields> list = records().Records();
    list.push_back({created, type, amount, state, "0"});
    records().Restore(std::move(list));
  }
  // Each live row as "time|gift|status".
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    GameObject* content = Find(kRows);
    for (int i = 0; i < content->childCount(); ++i) {
      GameObject* row = content->child(i);
      // A destroyed row remains a child until the frame ends; counting it would list a record
      // twice after the panel is reopened.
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
  // 1001 diamonds are 1.001 thousand; to one decimal that is 1.0, and the zero is dropped, giving
  // "1K".
  EXPECT_EQ(TextAt(kSet + "/DiamondShow/Diamond"), "1K");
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
  // The ages keep the states still: one day is too short for a pending record to move on, and
  // Success stays Success. "Normal" is the state the history leaves out.
  AddRecord(1, "Paypal", "100", "Pending");
  AddRecord(1, "Amazon", "25", "Normal");
  AddRecord(9, "Steam", "50", "Success");
  OpenHistory();
  std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], records().Records()[0][0] + "|Paypal 100|Pending");
  // The second row comes from the third record, because the one at index 1 was skipped.
  EXPECT_EQ(rows[1], records().Records()[2][0] + "|Steam 50|Success");
  EXPECT_FALSE(Shown(kHistory + "/BG/Empty"));
}

TEST_F(SettingsHistoryTest, ARecordIsShownWithTheStateItHasAfterTheRecordsAdvanced) {
  Start(0, 5000);
  // After three days Processing becomes Pending. At four days old the record is still short of the
  // eight that lead to Success, so it stops there.
  AddRecord(4, "Paypal", "100", "Processing");  // its three days are over
  AddRecord(9, "Amazon", "25", "Pending");      // its eight days are over
  OpenHistory();
  std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  // Searching with the bar in front matches the start of a column, here the status.
  EXPECT_NE(rows[0].find("|Pending"), std::string::npos) << rows[0];
  EXPECT_NE(rows[1].find("|Success"), std::string::npos) << rows[1];
  // 5000 less the 100 of the first record. The second record went from Pending to Success, a step
  // that takes no diamonds.
  EXPECT_EQ(wallet().DiamondNum(), 4900) << "the processing step took its diamonds";
  EXPECT_EQ(records().Records()[0][4], "0") << "opening the history counts no video";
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
  // Pushing the open panel hides and shows it again, so the rows are built anew; the old ones must
  // go rather than pile up.
  panels().PushPanel(UIPanelType::Gift);  // reopened while open
  Step();
  EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(SettingsHistoryTest, WithNoRecordsTheListIsEmptyAndSaysSo) {
  Start();
  // One record exists, but in the state the history leaves out. The empty notice must therefore
  // depend on the rows shown, not on the number of records.
  AddRecord(1, "Paypal", "100", "Normal");
  OpenHistory();
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(Shown(kHistory + "/BG/Empty"));
}

TEST_F(SettingsHistoryTest, TheHistoryShowsTheBalances) {
  Start(3.456f, 42);
  OpenHistory();
  // 3.456 is rounded to two decimals; 42 is below a thousand and is shown in full.
  EXPECT_EQ(TextAt(kHistory + "/PaypalShow/Paypal"), "3.46");
  EXPECT_EQ(TextAt(kHistory + "/DiamondShow/Diamond"), "42");
}

// ---- The sound, music and vibration switches ----

struct SwitchCase {
  const char* button;  // under the panel's BG
  const char* key;     // in the store
  // Whether the game obeys the switch being on, read from the recording audio and haptics.
  bool (*obeyedOn)(const RecordingAudio&, const RecordingHaptics&);
};

// Each check returns true while the device is in its "on" state: not muted, the music clip
// looping, or haptics enabled. They read separate parts of the devices, so muting the sound does
// not count as stopping the music. The lambdas capture nothing, which lets them be stored as plain
// function pointers.
const SwitchCase kSwitches[] = {
    {"Sound", "Sound", [](const RecordingAudio& a, const RecordingHaptics&) { return !a.muted(); }},
    {"Music", "Music", [](const RecordingAudio& a, const RecordingHaptics&) { return a.loopClip() == kClipMusic; }},
    {"Vibration", "Vibration", [](const RecordingAudio&, const RecordingHaptics& h) { return h.enabled(); }},
};

// Runs each test once per entry of kSwitches, with the start-up and path helpers of the settings
// tests.
class SettingsSwitchesTest : public SettingsHistoryTest, public ::testing::WithParamInterface<SwitchCase> {
 protected:
  std::string Button() { return kSet + "/BG/" + GetParam().button; }
  // Tells whether the device is on, not whether it matches the stored value, so tests expect false
  // once the switch is off.
  bool Obeyed() { return GetParam().obeyedOn(audio, haptics); }
  void OpenSettings() {
    panels().PushPanel(UIPanelType::Set);
    Step();
  }
};

TEST_P(SettingsSwitchesTest, OnByDefaultAndAPressStoresItAndIsObeyedAtOnce) {
  Start();
  EXPECT_TRUE(Obeyed()) << "a switch never set is on";
  OpenSettings();
  EXPECT_EQ(TextAt(Button() + "/State"), "ON");

  ASSERT_TRUE(Press(Button()));
  // The fallback of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(store().GetInt(GetParam().key, -1), 0);
  EXPECT_FALSE(Obeyed());
  EXPECT_EQ(TextAt(Button() + "/State"), "OFF");

  ASSERT_TRUE(Press(Button()));
  EXPECT_EQ(store().GetInt(GetParam().key, -1), 1);
  EXPECT_TRUE(Obeyed());
  EXPECT_EQ(TextAt(Button() + "/State"), "ON");
}

TEST_P(SettingsSwitchesTest, OffIsObeyedOnTheNextStart) {
  Start();
  OpenSettings();
  ASSERT_TRUE(Press(Button()));
  RestartGame();
  // The devices as a fresh program has them: nothing muted, nothing stopped.
  audio.SetMute(false);
  haptics.SetEnabled(true);
  audio.Clear();
  Boot();
  // The devices were set back to on, so for sound and vibration a false can only come from Boot
  // applying the stored value. For music, the restart ended the loop, and false means that Boot
  // did not start it again.
  EXPECT_FALSE(Obeyed());
  OpenSettings();
  EXPECT_EQ(TextAt(Button() + "/State"), "OFF");
}

TEST_P(SettingsSwitchesTest, EachSwitchLeavesTheOthersAlone) {
  Start();
  OpenSettings();
  ASSERT_TRUE(Press(Button()));
  for (const SwitchCase& other : kSwitches) {
    // Made into a std::string so that the text is compared; two char pointers would be compared by
    // address.
    if (std::string(other.key) == GetParam().key) continue;
    EXPECT_TRUE(other.obeyedOn(audio, haptics)) << other.key;
    // The fallback of 1 lets a key that was never written pass as on, so only a switch that was
    // wrongly turned off fails.
    EXPECT_EQ(store().GetInt(other.key, 1), 1) << other.key;
  }
}

// Names each instance after its button, so a failure shows which switch broke. GoogleTest needs
// these names to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Switches, SettingsSwitchesTest, ::testing::ValuesIn(kSwitches),
                         [](const auto& info) { return std::string(info.param.button); });

// A machine without a sound device: the settings say so rather than read ON with nothing
// heard; the switches still keep the player's choice for a start that has one.
TEST_F(SettingsHistoryTest, WithoutASoundDeviceTheSettingsSaySo) {
  // Both rounds share one store, so the first must leave Music on for the second: that is what the
  // second press of Music below is for.
  for (bool device : {true, false}) {
    SCOPED_TRACE(device ? "a sound device" : "no sound device");
    audio.SetHasDevice(device);
    Start();
    ASSERT_TRUE(Press("/Canvas/Menu/TopBar/Setting"));
    ASSERT_EQ(OpenPanel(), "Set");
    Step();
    EXPECT_EQ(Shown(kSet + "/BG/NoSound"), !device);
    if (!device) {
      EXPECT_EQ(TextAt(kSet + "/BG/NoSound"), "No sound device: the game is silent");
    }
    for (const char* sw : {"Sound", "Music"}) {
      // Both switches are on at this point, so grey stands for the absent device and not for a
      // switch turned off.
      EXPECT_EQ(Find(kSet + "/BG/" + sw)->GetComponent<Image>()->sprite,
                device ? "Art/button_green.svg" : "Art/button_grey.svg")
          << sw;
    }
    // Vibration needs no sound device and stays green in both rounds.
    EXPECT_EQ(Find(kSet + "/BG/Vibration")->GetComponent<Image>()->sprite, "Art/button_green.svg");
    ASSERT_TRUE(Press(kSet + "/BG/Music"));
    EXPECT_EQ(store().GetInt("Music", -1), 0) << "the choice is kept";
    EXPECT_EQ(TextAt(kSet + "/BG/Music/State"), "OFF");
    ASSERT_TRUE(Press(kSet + "/BG/Music"));
    ASSERT_TRUE(Press(kSet + "/Exit"));
    RestartGame();
  }
}

TEST_F(SettingsHistoryTest, TheMusicLoopsInTheMenuAndInPlayAndStopsWithTheScene) {
  Start();
  EXPECT_EQ(CurrentState(), State::MenuState);
  EXPECT_EQ(audio.loopClip(), kClipMusic);
  Play();
  Step();
  EXPECT_EQ(audio.loopClip(), kClipMusic) << "the same loop goes on";
  // The recorded calls cover the menu and play together, so a restart of the loop on entering play
  // would make a second one.
  EXPECT_EQ(audio.calls().size(), 1u) << "started once, never restarted";
  RestartGame();
  // -1 means that no clip is looping.
  EXPECT_EQ(audio.loopClip(), -1);
}

TEST_F(SettingsHistoryTest, WithSoundOffPressesAreNotHeard) {
  Start();
  panels().PushPanel(UIPanelType::Set);
  Step();
  ASSERT_TRUE(Press(kSet + "/BG/Sound"));
  audio.Clear();
  ASSERT_TRUE(Press(kSet + "/Exit"));
  // played() holds what the game asked for, heard() only what got through the mute. The exit's
  // click is thus in the first list and missing from the second.
  EXPECT_EQ(audio.played(), (std::vector<int>{kClipButton}));
  EXPECT_TRUE(audio.heard().empty());
}

TEST_F(SettingsHistoryTest, WithCashOutOffTheSettingsShowTheSwitchesAndNothingAboutDollars) {
  // Written to the store here because Start has no way to boot with the server switch off.
  store().SetInt("diamond", 1500);
  Boot(/*serverSwitch=*/false);
  ASSERT_TRUE(Press("/Canvas/Menu/TopBar/Setting"));
  EXPECT_EQ(OpenPanel(), "Set");
  for (const char* shown : {"/BG/Sound", "/BG/Music", "/BG/Vibration", "/DiamondShow", "/Exit"})
    EXPECT_TRUE(Shown(kSet + shown)) << shown;
  // These objects stay in the scene and are merely inactive, so they can still be found by path.
  for (const char* hidden : {"/Balance", "/PaypalShow", "/Gift"})
    EXPECT_FALSE(Find(kSet + hidden)->activeInHierarchy()) << hidden;
}

TEST_F(SettingsHistoryTest, EveryGameEventSounds) {
  store().SetInt("diamond", 100000);
  Start(0, 100000);
  Play();
  Step();
  // Cleared before each action, so that the list compared afterwards holds the sounds of that
  // action alone.
  audio.Clear();
  ASSERT_TRUE(Press(kMain + "/MoneyTree/GetMoney"));
  EXPECT_EQ(audio.heard(), (std::vector<int>{kClipButton})) << "a tree tap";
  audio.Clear();
  ASSERT_TRUE(Press(kMain + "/MoneyTree/Upgrade"));
  // The comparison covers order too: the button's click comes first, then the upgrade it caused.
  EXPECT_EQ(audio.heard(), (std::vector<int>{kClipButton, kClipUpgrade}));
  audio.Clear();
  panels().OpenTipPanel("hello");
  // The tip is opened by code rather than by a press, so no button click comes with it.
  EXPECT_EQ(audio.heard(), (std::vector<int>{kClipTip}));
}

// A save's display settings as the game reads them at start: what the panel shows and how
// the screens are drawn. A save from before these settings, or one holding a value that is
// none of the choices, reads as the defaults.
struct StoredDisplayCase {
  const char* name;
  // Store keys and values written before the game starts; an empty list stands for a save without
  // these settings.
  std::vector<std::pair<const char*, int>> stored;
  std::string textSize, reducedMotion, highContrast;  // the panel's State texts
  float textScale;
  bool damaged;  // a line in the log names the value that was set aside
};
// GoogleTest finds this by the argument's namespace and uses it to print the case by name in
// failure messages instead of as raw bytes.
void PrintTo(const StoredDisplayCase& c, std::ostream* os) { *os << c.name; }

// A stored percentage becomes a scale by dividing by 100: 150 gives 1.5. The sizes 130 and -150
// are not among the choices, so they fall back to 100% and are logged. A ReducedMotion of 7 still
// reads as ON.
const StoredDisplayCase kStoredDisplay[] = {
    {"an_older_save", {}, "100%", "OFF", "OFF", 1.0f, false},
    {"all_set", {{"TextSize", 150}, {"ReducedMotion", 1}, {"HighContrast", 1}}, "150%", "ON", "ON", 1.5f, false},
    {"medium_text", {{"TextSize", 125}}, "125%", "OFF", "OFF", 1.25f, false},
    {"a_size_between_the_choices", {{"TextSize", 130}}, "100%", "OFF", "OFF", 1.0f, true},
    {"a_negative_size", {{"TextSize", -150}, {"ReducedMotion", 7}}, "100%", "ON", "OFF", 1.0f, true},
};

class StoredDisplayTest : public SettingsHistoryTest, public ::testing::WithParamInterface<StoredDisplayCase> {};

TEST_P(StoredDisplayTest, TheSettingsReadAtStartShowInThePanelAndTheDrawing) {
  const StoredDisplayCase& c = GetParam();
  // Must be stored before Start, since the settings are read as the game starts.
  for (const auto& [key, value] : c.stored) store().SetInt(key, value);
  Start();
  EXPECT_FLOAT_EQ(world().presentation().textScale, c.textScale);
  EXPECT_EQ(world().presentation().reducedMotion, c.reducedMotion == "ON");
  ASSERT_TRUE(Press("/Canvas/Menu/TopBar/Setting"));
  world().Advance(0.5);  // the panel opens
  EXPECT_EQ(TextAt(kSet + "/BG/TextSize/State"), c.textSize);
  EXPECT_EQ(TextAt(kSet + "/BG/ReducedMotion/State"), c.reducedMotion);
  EXPECT_EQ(TextAt(kSet + "/BG/HighContrast/State"), c.highContrast);
  // Checked in both directions: a rejected size must be logged, and a valid or absent one must not
  // be.
  EXPECT_EQ(log.Contains("stored text size"), c.damaged);
  // The next press goes on from what is shown.
  ASSERT_TRUE(Press(kSet + "/BG/TextSize"));
  // The button cycles 100%, 125%, 150% and back to 100%. A rejected 130 is shown as 100%, so the
  // press leads to 125%, not to the choice after 130.
  EXPECT_EQ(TextAt(kSet + "/BG/TextSize/State"), c.textSize == "150%"   ? "100%"
                                                 : c.textSize == "125%" ? "150%"
                                                                        : "125%");
}

// The case names become part of the test names, which is why they are written with underscores and
// no spaces.
INSTANTIATE_TEST_SUITE_P(Saves, StoredDisplayTest, ::testing::ValuesIn(kStoredDisplay),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dg::testing
