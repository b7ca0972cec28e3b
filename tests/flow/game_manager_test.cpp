/*
 * Drives the game's scene root through its menu, play and between-levels states on a small
 * hand-built object tree, and checks what each change stores, which panels it opens and what it
 * logs. The fixture swaps the panel hook for a recorder; a test seeds the store or host services,
 * builds the scene, calls ChangeState and reads the results back. What Start must see has to be
 * set before BuildScene, because the first frame runs inside it. Some changes finish only after a
 * wait, so those tests advance time before looking at the final state. A smaller fixture at the
 * end checks the audio manager through the calls its output receives.
 */
#include "flow/game_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "core/game_settings.h"
#include "core/main_thread.h"
#include "flow/game_hooks.h"
#include "flow/game_states.h"
#include "platform/engine/resources.h"
#include "platform/log/log.h"
#include "platform/time/date_time.h"
#include "services/audio_manager.h"
#include "services/cash_out_switch.h"
#include "services/exchange_record.h"
#include "services/game_service.h"
#include "services/level_progress.h"
#include "services/player_service.h"
#include "services/stored_keys.h"
#include "support/game_test.h"
#include "services/withdrawal_records.h"

namespace dg {
namespace {

// Seconds, the unit AdvanceWall is given: 12 hours later is 12 * 3600 = 43200.
constexpr double kHour = 3600.0;

// The game scene's shape as far as the scene root is concerned: "Canvas" with the two
// screens "Menu" and "Main"; the panel manager and the money tree are stood in for by
// their hooks.
class GameManagerTest : public testing::GameTest {
 protected:
  // The hook is replaced before any scene exists, so a panel pushed during Start would be recorded
  // too. Name and input are appended together and share an index.
  GameManagerTest() {
    gameHooks().pushPanel = [this](UIPanelType t, const PanelInput& input) {
      panels.push_back(PanelTypeName(t));
      inputs.push_back(input);
    };
    settings.analytics.app_key = "0123456789abcdef01234567";
    InstallSettings(&settings);
  }

  // Builds the scene root and runs the first frame (Start).
  void BuildScene() {
    canvas = world().CreateObject("Canvas");
    canvas->SetActive(false);  // the children exist before the root wakes up, as in a scene
    menu = world().CreateObject("Menu", canvas);
    main = world().CreateObject("Main", canvas);
    // Hidden by hand, so a visible menu after BuildScene is the work of entering the menu state
    // and not of how the tree was made.
    menu->SetActive(false);
    manager = canvas->AddComponent<GameManager>();
    canvas->SetActive(true);
    Step();
  }

  GameService& game() { return *GameService::Instance(); }
  LevelProgressService& levels() { return *LevelProgressService::Instance(); }
  State Current() { return manager->stateMachine.CurState(); }

  Settings settings;
  // These pointers are null until BuildScene fills them, and they refer to objects created in the
  // world. After RestartGame or a Destroy they must not be used until BuildScene has run again.
  GameObject* canvas = nullptr;
  GameObject* menu = nullptr;
  GameObject* main = nullptr;
  GameManager* manager = nullptr;
  // Names in the order the panels were pushed. Several tests clear this list but leave inputs
  // alone, so the two line up by index only in a test that clears neither.
  std::vector<std::string> panels;
  std::vector<PanelInput> inputs;  // what each opened panel was handed
};

TEST_F(GameManagerTest, AwakePublishesTheRootAndFindsBothScreens) {
  BuildScene();
  EXPECT_EQ(GameManager::Instance(), manager);
  EXPECT_EQ(manager->menuObject(), menu);
  EXPECT_EQ(manager->mainObject(), main);
  EXPECT_NE(MainThread::Existing(), nullptr);  // asked for on the main thread
  for (State s : {State::MenuState, State::GameState, State::MidfieldState})
    EXPECT_NE(manager->stateMachine.GetState(s), nullptr);
}

TEST_F(GameManagerTest, SceneStartStartsAnalyticsShowsTheMenuAndReadsRecords) {
  // Must come before BuildScene: analytics starts in the first frame, and the log setting is
  // checked after that single start.
  hostServices.debugBuild = true;
  // The count is stored apart from the entries, which are numbered from 0, so both parts have to
  // be seeded.
  store().SetInt(stored_key::kExchangeRecord, 2);
  store().SetString(stored_key::ExchangeRecordEntry(0), "2026/01/01 00:00:00-Paypal-100-Normal-0");
  store().SetString(stored_key::ExchangeRecordEntry(1), "2026/01/01 00:00:00-Amazon-50-Pending-0");
  LogCapture log;
  BuildScene();
  EXPECT_EQ(analytics.startCount(), 1);
  EXPECT_EQ(analytics.appKey(), "0123456789abcdef01234567");
  EXPECT_EQ(analytics.channel(), "Diamond Grove");
  EXPECT_TRUE(analytics.logEnabled());
  EXPECT_EQ(Current(), State::MenuState);
  EXPECT_TRUE(menu->activeSelf());
  // The log counts the two stored entries, while the list and the stored count end at one: the
  // line reports what the save held before the clean-up.
  EXPECT_TRUE(log.Contains("withdrawal records in the save: 2"));
  EXPECT_EQ(records().Records().size(), 1u);  // the failed one was dropped
  EXPECT_EQ(store().GetInt(stored_key::kExchangeRecord), 1);
  EXPECT_TRUE(panels.empty());
}

TEST_F(GameManagerTest, AnalyticsLogStaysOffInReleaseBuilds) {
  BuildScene();
  EXPECT_FALSE(analytics.logEnabled());
}

TEST_F(GameManagerTest, WithoutSettingsAnalyticsStartsWithoutAKey) {
  // Takes away the settings the fixture's constructor installed. Analytics must still start
  // exactly once, with the gap logged.
  InstallSettings(nullptr);
  LogCapture log;
  BuildScene();
  EXPECT_EQ(analytics.startCount(), 1);
  EXPECT_EQ(analytics.appKey(), "");
  EXPECT_TRUE(log.Contains("no settings installed"));
}

TEST_F(GameManagerTest, ChangingToTheMenuInTheMenuTouchesNothing) {
  BuildScene();
  menu->SetActive(false);  // if the menu state were entered again it would show the menu
  manager->ChangeState(State::MenuState);
  EXPECT_FALSE(menu->activeSelf());
}

TEST_F(GameManagerTest, FirstPlayFixesTheNoviceDeadlineAndShowsTheOffer) {
  BuildScene();
  manager->ChangeState(State::GameState);
  EXPECT_EQ(Current(), State::GameState);
  EXPECT_FALSE(menu->activeSelf());
  EXPECT_EQ(panels, (std::vector<std::string>{"NoviceRedeem"}));
  EXPECT_EQ(store().GetString(stored_key::kNoviceRewards), "2026/01/02 00:00:00");
}

TEST_F(GameManagerTest, NoviceOfferShowsUntilItsDeadlineWhichIsStoredOnce) {
  BuildScene();
  // Hours are counted from the first visit, so the loop advances only by the difference: 12, then
  // 11.99, then 1.01, then 23. The visits at 23.99 and 25 fall on either side of the stored
  // deadline. Were the deadline renewed on each visit, the one at 12 hours would move it to hour
  // 36 and the visit at 25 would still get the offer.
  struct Visit {
    double hoursLater;
    bool offered;
  } visits[] = {{0, true}, {12, true}, {23.99, true}, {25, false}, {48, false}};
  double at = 0;
  for (const Visit& v : visits) {
    AdvanceWall((v.hoursLater - at) * kHour);
    at = v.hoursLater;
    panels.clear();
    manager->ChangeState(State::GameState);
    EXPECT_EQ(!panels.empty(), v.offered) << v.hoursLater << " h";
    EXPECT_EQ(store().GetString(stored_key::kNoviceRewards), "2026/01/02 00:00:00") << v.hoursLater << " h";
    // Going back to the menu is what makes the next round enter play anew; changing to the state
    // already current does nothing.
    manager->ChangeState(State::MenuState);
  }
}

TEST_F(GameManagerTest, StartedOrFinishedNoviceWithdrawalSkipsTheRestOfEnteringPlay) {
  for (const char* state : {"process", "success", "fail"}) {
    RestartGame();
    panels.clear();
    store().SetString(stored_key::kNoviceRewardsState, state);
    BuildScene();
    manager->ChangeState(State::GameState);
    EXPECT_TRUE(panels.empty()) << state;
    // No deadline is written either, so the withdrawal's state is looked at before the deadline is
    // fixed, not just before the panel is opened.
    EXPECT_FALSE(store().HasKey(stored_key::kNoviceRewards)) << state;
    EXPECT_FALSE(menu->activeSelf()) << state;  // leaving the menu state hid it
    EXPECT_EQ(Current(), State::GameState);
  }
}

TEST_F(GameManagerTest, SwitchOffSkipsTheNoviceOffer) {
  BuildScene();
  CashOutSwitch::Set(false);
  manager->ChangeState(State::GameState);
  EXPECT_TRUE(panels.empty());
  // The switch also stops the deadline from being stored, so the offer's time does not start
  // running while the switch is off.
  EXPECT_FALSE(store().HasKey(stored_key::kNoviceRewards));
}

TEST_F(GameManagerTest, DamagedNoviceDeadlineShowsNothingAndIsKept) {
  // Text that is not a date must not be treated like a missing deadline: that would write a new
  // one over it and open the offer. It is logged and left as it is.
  store().SetString(stored_key::kNoviceRewards, "soon");
  BuildScene();
  LogCapture log;
  manager->ChangeState(State::GameState);
  EXPECT_TRUE(panels.empty());
  EXPECT_EQ(store().GetString(stored_key::kNoviceRewards), "soon");
  EXPECT_TRUE(log.Contains("\"NoviceRewards\" is \"soon\""));
}

TEST_F(GameManagerTest, EnteringPlayNeverTouchesTheRecords) {
  records().AddExchangeRecord(ExchangeType::Paypal, 100);
  records().AddExchangeRecord(ExchangeType::Xbox, 50);
  BuildScene();
  // Read after BuildScene, because Start itself may rewrite the records and only entering play is
  // under test. The first entry below fixes the novice deadline and the second finds it stored, so
  // both paths are covered.
  std::string before0 = store().GetString(stored_key::ExchangeRecordEntry(0));
  std::string before1 = store().GetString(stored_key::ExchangeRecordEntry(1));
  manager->ChangeState(State::GameState);
  manager->ChangeState(State::MenuState);
  manager->ChangeState(State::GameState);
  EXPECT_EQ(store().GetInt(stored_key::kExchangeRecord), 2);
  EXPECT_EQ(store().GetString(stored_key::ExchangeRecordEntry(0)), before0);
  EXPECT_EQ(store().GetString(stored_key::ExchangeRecordEntry(1)), before1);
  EXPECT_EQ(records().Records().size(), 2u);
}

TEST_F(GameManagerTest, HomeButtonShowsTheMenuAgain) {
  BuildScene();
  manager->ChangeState(State::GameState);
  manager->ChangeState(State::MenuState);
  EXPECT_TRUE(menu->activeSelf());
  EXPECT_EQ(Current(), State::MenuState);
}

TEST_F(GameManagerTest, LevelCompleteWithTheSwitchOffGoesStraightOn) {
  BuildScene();
  CashOutSwitch::Set(false);
  store().SetInt(stored_key::kCurLevel, 6);
  PlayerService& wallet = *PlayerService::Instance();
  wallet.SetDiamondNum(30);
  wallet.SetPickedLevelDiamonds(3);
  int diamondTold = 0;
  wallet.DiamondNumAddListener([&](int) { ++diamondTold; });
  manager->ChangeState(State::GameState);
  // Forgets whatever was told while registering the listener and entering play, so the counts
  // below belong to the completion alone.
  diamondTold = 0;
  panels.clear();
  manager->ChangeState(State::MidfieldState);
  // The level goes from 6 to 7 on entering the state, before any of the wait has passed.
  EXPECT_EQ(store().GetInt(stored_key::kCurLevel), 7);
  EXPECT_EQ(Current(), State::MidfieldState) << "the finished board has its moment first";
  EXPECT_EQ(diamondTold, 1);
  Advance(MidfieldState::kUntilRewardSeconds);
  EXPECT_EQ(Current(), State::GameState);
  EXPECT_EQ(panels, (std::vector<std::string>{"Midfield"})) << "the level-complete banner, no reward";
  EXPECT_EQ(wallet.PickedLevelDiamonds(), 0);
  EXPECT_EQ(diamondTold, 1);  // every diamond display told again
  // The total stays 30, not 33: the 3 picked diamonds are reset without being added to it.
  EXPECT_EQ(store().GetInt(stored_key::kDiamond), 30);
}

TEST_F(GameManagerTest, LevelCompleteWithTheSwitchOnOpensThePaypalReward) {
  BuildScene();
  // A withdrawal in process keeps the novice offer from opening on entering play. Without this
  // line "NoviceRedeem" would come first and inputs[1] would belong to the banner.
  store().SetString(stored_key::kNoviceRewardsState, "process");
  manager->ChangeState(State::GameState);
  manager->ChangeState(State::MidfieldState);
  EXPECT_EQ(Current(), State::MidfieldState);
  EXPECT_TRUE(panels.empty()) << "the finished board has its moment first";
  Advance(MidfieldState::kUntilRewardSeconds);
  // The banner first (this scene has no panel for it, so it gives way at once), then the reward.
  EXPECT_EQ(panels, (std::vector<std::string>{"Midfield", "PaypalReward"}));
  // Asserted, not just expected, because std::get throws when the variant holds another type.
  ASSERT_TRUE(std::holds_alternative<PaypalRewardOffer>(inputs[1]));
  EXPECT_TRUE(std::get<PaypalRewardOffer>(inputs[1]).videoAllowed) << "the level's reward may ask for a video";
  EXPECT_EQ(store().GetInt(stored_key::kCurLevel), 2);  // from the default 1
  // A second completion signal while between levels changes nothing.
  manager->ChangeState(State::MidfieldState);
  // A signal handled twice would have stored level 3.
  EXPECT_EQ(store().GetInt(stored_key::kCurLevel), 2);
  EXPECT_EQ(panels.size(), 2u);
  // The reward panel's closing returns to play.
  manager->ChangeState(State::GameState);
  EXPECT_EQ(Current(), State::GameState);
  EXPECT_EQ(levels().CurLevel(), 0);  // not touched: the board re-reads "curlevel"
}

// A level replayed from the level list ends without the level's reward, with either switch:
// the stored level stays, the diamonds are kept and, after the banner, play goes on.
TEST_F(GameManagerTest, AReplayedLevelCompletesWithoutRewardOrProgress) {
  BuildScene();
  PlayerService& wallet = *PlayerService::Instance();
  int diamondTold = 0;
  wallet.DiamondNumAddListener([&](int) { ++diamondTold; });
  for (bool serverSwitch : {true, false}) {
    SCOPED_TRACE(serverSwitch ? "switch on" : "switch off");
    CashOutSwitch::Set(serverSwitch);
    store().SetString(stored_key::kNoviceRewardsState, "process");
    // Set anew each round, since the ordinary completion at the end of the round before left 7
    // here.
    store().SetInt(stored_key::kCurLevel, 6);
    // Level 2 is played while the stored level stays 6, so a completion that wrongly counted would
    // show as a changed "curlevel".
    levels().PlayFromList(2);
    wallet.SetDiamondNum(30);
    wallet.SetPickedLevelDiamonds(3);
    manager->ChangeState(State::GameState);
    diamondTold = 0;
    panels.clear();
    manager->ChangeState(State::MidfieldState);
    EXPECT_EQ(store().GetInt(stored_key::kCurLevel), 6);
    Advance(MidfieldState::kFinishMomentSeconds);
    EXPECT_EQ(Current(), State::GameState);
    EXPECT_EQ(panels, (std::vector<std::string>{"Midfield"})) << "the banner, no PayPal reward";
    EXPECT_EQ(levels().ReplayLevel(), 0) << "the next board is the player's own level";
    EXPECT_EQ(wallet.PickedLevelDiamonds(), 0);
    EXPECT_EQ(diamondTold, 1);
    EXPECT_EQ(store().GetInt(stored_key::kDiamond), 30);
    // The next completion is ordinary play again.
    manager->ChangeState(State::MidfieldState);
    // The same signal that left 6 alone now stores 7: the first completion used up the replay.
    EXPECT_EQ(store().GetInt(stored_key::kCurLevel), 7);
    // Leaves the between-levels state with no time advanced, so its reward never opens and the
    // next round starts from play.
    manager->ChangeState(State::GameState);
  }
}

TEST_F(GameManagerTest, UnwiredPanelHookIsLoggedNotFatal) {
  gameHooks().pushPanel = nullptr;
  BuildScene();
  LogCapture log;
  // A fresh save with the switch on opens the novice offer here, which makes this the shortest way
  // to reach the missing hook. The log names the panel that was asked for.
  manager->ChangeState(State::GameState);
  EXPECT_TRUE(log.Contains("pushPanel is not wired: panel NoviceRedeem"));
}

TEST_F(GameManagerTest, SceneRootIsForgottenWithItsScene) {
  BuildScene();
  // Destroying the root must clear the published pointer, or later callers of Instance() would
  // reach a dead object. The fixture's own pointers are not used after this.
  world().Destroy(canvas);
  EXPECT_EQ(GameManager::Instance(), nullptr);
}

TEST_F(GameManagerTest, RootIsRegisteredForTemplates) {
  // No scene is built first, so the names must be registered without any object having carried the
  // components.
  EXPECT_TRUE(ComponentRegistry::Instance().Has("GameManager"));
  EXPECT_TRUE(ComponentRegistry::Instance().Has("AudioManager"));
}

// ---------------------------------------------------------------- sound

class AudioManagerTest : public testing::GameTest {
 protected:
  // The new object is active, so the component publishes itself while being added and no Step is
  // needed before Instance() is used.
  AudioManager* Make() { return world().CreateObject("AudioManager")->AddComponent<AudioManager>(); }
};

TEST_F(AudioManagerTest, PublishedWhileItsObjectLives) {
  EXPECT_EQ(AudioManager::Instance(), nullptr);
  AudioManager* sound = Make();
  EXPECT_EQ(AudioManager::Instance(), sound);
  world().Destroy(&sound->gameObject());
  EXPECT_EQ(AudioManager::Instance(), nullptr);
}

TEST_F(AudioManagerTest, EffectsPlayByIndexAndOverlap) {
  AudioManager* sound = Make();
  sound->PlayAudioClip(0);
  sound->PlayAudioClip(0);
  sound->PlayAudioClip(5);
  // Index 0 appears twice: a repeated effect is passed on again, not merged with the one before
  // it.
  EXPECT_EQ(audio.played(), (std::vector<int>{0, 0, 5}));
}

TEST_F(AudioManagerTest, MutePlaysTheClickFirst) {
  AudioManager* sound = Make();
  sound->Mute(true);
  // The order matters when muting: with the mute first, the click that answers the player's tap
  // would be silenced.
  EXPECT_EQ(audio.calls(), (std::vector<std::string>{"play 1", "mute on"}));
  EXPECT_TRUE(audio.muted());
  // Drops the calls recorded so far, so the next list holds only what Mute(false) causes.
  audio.Clear();
  sound->Mute(false);
  EXPECT_EQ(audio.calls(), (std::vector<std::string>{"play 1", "mute off"}));
  EXPECT_FALSE(audio.muted());
}

}  // namespace
}  // namespace dg
