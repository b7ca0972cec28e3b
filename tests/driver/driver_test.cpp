// The headless driver playing scripts against the sample scene in a live World.
#include <gtest/gtest.h>

#include <filesystem>

#include "diamondgrove/driver.h"
#include "gallery/sample_scene.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/drivers/sdl/renderer.h"
#include "platform/drivers/sdl/sdl_session.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/time/wall_clock.h"
#include "platform/engine/ui/input_field.h"
#include "support/temp_folder.h"

namespace dg {
namespace {

namespace fs = std::filesystem;

// Plays short script texts through a Driver against a World that holds the sample scene, then
// checks the DriverResult, the world, the store and the clock. The driver reaches the clock, store
// and log through raw pointers in hooks_, while the fixture owns the objects themselves. Play
// parses a text and runs it on one Driver that is made on first use and kept, so what one script
// did to the scene is still there for the next script of the same test. A test that changes hooks_
// after a Play resets driver_ first, so that the following Play builds a driver with the new
// hooks.
class DriverTest : public ::testing::Test {
 protected:
  // The store has to be open before hooks_ takes its raw pointer. The driver is not made here,
  // which leaves each test free to fill in more hooks before its first Play.
  void SetUp() override {
    store_ = KeyValueStore::Open((dir_ / "data").string());
    RegisterSampleComponents();
    world_.LoadScene(kSampleScene);
    hooks_.clock = &clock_;
    hooks_.store = store_.get();
    hooks_.log = &log_;
  }
  // Focus is reached through a static call, so it does not belong to this fixture's world.
  // Blurring here, while world_ still exists, keeps a field focused by one test from being met by
  // the next.
  void TearDown() override {
    if (InputField* f = InputField::Focused()) f->Blur();
  }

  // A text that does not parse is recorded as a test failure but does not stop the test, so only
  // well-formed scripts belong here. The result of the run is left to the caller: tests of failing
  // scripts call Play, the others go through ExpectPasses.
  DriverResult Play(const std::string& text) {
    Script script;
    std::string error;
    EXPECT_TRUE(ParseScript(text, "test.dgs", script, &error)) << error;
    if (!driver_) {
      // A new driver runs one frame before any action. Tests that compare frame counts call Play
      // with "frames 0" first, so that this frame falls before their starting count.
      driver_ = std::make_unique<Driver>(world_, hooks_);
      driver_->Frame();
    }
    return driver_->Run(script);
  }
  void ExpectPasses(const std::string& text) {
    DriverResult r = Play(text);
    EXPECT_TRUE(r.ok) << r.message;
  }

  // The order of these members matters. dir_ is initialised from temp_, and destruction runs
  // backwards: driver_ goes before the world and hooks it was built from, and store_ goes before
  // the folder its data lies in.
  testing::TempFolder temp_{"dg-driver"};
  const fs::path dir_{temp_.path()};
  LogCapture log_;
  ManualWallClock clock_{1767225600000};
  std::unique_ptr<KeyValueStore> store_;
  World world_;
  DriverHooks hooks_;
  std::unique_ptr<Driver> driver_;
};

TEST_F(DriverTest, PressTapsTheObjectAtThePath) {
  // A path may leave out its leading parts: "Plus" and "Panel/Buttons/Plus" reach the same button,
  // so two presses bring the count to 2.
  ExpectPasses(
      "expect text Panel/Count \"Count: 0\"\n"
      "press Plus\n"
      "press Panel/Buttons/Plus\n"
      "expect text Count \"Count: <color=#F2545B>2</color>\"  # as written\n"
      "expect text Count \"Count: 2\"                          # as the player reads it\n"
      "expect log \"sample: count 2\"\n");
}

TEST_F(DriverTest, AnInactiveObjectReceivesNothing) {
  ExpectPasses(
      "expect active Panel/Buttons/Plus true\n"
      "press Lock\n"
      "expect interactable Locked true\n");
  // Only the parent is switched off, yet Plus reads as inactive too. Pressing an inactive object
  // does not fail the script, it merely has no effect, so the count stays 0. A path that matches
  // nothing also reads as inactive in "expect active", whereas "press" stops on such a path.
  world_.FindByPath("Panel/Buttons")->SetActive(false);
  ExpectPasses(
      "press Plus\n"
      "press Lock\n"
      "expect text Count \"Count: 0\"\n"
      "expect active Panel/Buttons/Plus false\n"
      "expect active No/Such/Object false\n");
  world_.FindByPath("Panel/Buttons")->SetActive(true);
  ExpectPasses("expect interactable Locked true\n");
}

TEST_F(DriverTest, DragEntersEachCellInOrderWithThePointerHeld) {
  ExpectPasses(
      "drag Cell1 Cell2 Cell6 Cell7 Cell3\n"
      "expect text Trail \"Trail: 1 2 6 7 3\"\n"
      "drag Cell16 Cell12\n"
      "expect text Trail \"Trail: 16 12\"\n");
  EXPECT_FALSE(world_.events().primaryHeld()) << "the drag ends with the release";
}

TEST_F(DriverTest, TypeSetsTheInputFieldsText) {
  ExpectPasses(
      "type Email \"李雷@例子.com\"\n"
      "expect text Panel/Email/Text \"李雷@例子.com\"\n"
      "expect text EmailEcho \"Typed: 李雷@例子.com\"\n"
      "expect active Email/Placeholder false\n");
  // Count exists, so the path is found and it is the action itself that fails, for lack of an
  // InputField on the object.
  DriverResult r = Play("type Count \"5\"\n");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("has no InputField"), std::string::npos) << r.message;
}

TEST_F(DriverTest, WaitAndFramesRunFramesAtAFixedStep) {
  Play("frames 0\n");
  uint64_t frames = world_.frameCount();
  double time = world_.time();
  int64_t wall = clock_.NowUnixMillis();
  ExpectPasses("wait 1.5\n");
  // 1.5 s at 60 frames a second is 90 frames; the 7 below are counted from the same start, giving
  // 97.
  EXPECT_EQ(world_.frameCount() - frames, 90u);
  EXPECT_NEAR(world_.time() - time, 1.5, 1e-4);
  // The clock is read in whole milliseconds but a frame lasts about 16.67 ms. Cutting every frame
  // to 16 ms would add up to 1440 here, so the tolerance of 1 ms requires the fractions to be
  // carried along.
  EXPECT_NEAR(static_cast<double>(clock_.NowUnixMillis() - wall), 1500, 1) << "the wall clock follows game time";
  ExpectPasses("frames 7\n");
  EXPECT_EQ(world_.frameCount() - frames, 97u);
  EXPECT_FLOAT_EQ(world_.deltaTime(), 1.0f / 60.0f);
}

TEST_F(DriverTest, SceneLoadsTheSceneAgainWithFreshObjects) {
  ExpectPasses(
      "press Plus\n"
      "expect text Count \"Count: 1\"\n"
      "scene " +
      std::to_string(kSampleScene) +
      "\n"
      "expect text Count \"Count: 0\"\n");
  EXPECT_EQ(world_.currentScene(), kSampleScene);
  // The negative index is refused while parsing, before any run. Play would report that as a
  // failed test, so ParseScript is called directly.
  Script script;
  std::string error;
  EXPECT_FALSE(ParseScript("scene -1\n", "test.dgs", script, &error));
  EXPECT_NE(error.find("scene needs a scene index"), std::string::npos) << error;
}

TEST_F(DriverTest, ClockMovesTheWallClockWithoutFrames) {
  Play("frames 0\n");
  uint64_t frames = world_.frameCount();
  int64_t wall = clock_.NowUnixMillis();
  ExpectPasses("clock +1d2h\nclock +30s\n");
  EXPECT_EQ(world_.frameCount(), frames);
  // One day and two hours are 86400 + 7200 = 93600 s, and the second line adds 30 s. The match is
  // exact because no frame ran to move the clock as well.
  EXPECT_EQ(clock_.NowUnixMillis() - wall, (93600 + 30) * 1000LL);
}

TEST_F(DriverTest, AdsLinesNeedTheSimulatedNetwork) {
  for (const char* line : {"ads fill on\n", "ads watch\n", "ads skip\n"}) {
    DriverResult r = Play(line);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("not available"), std::string::npos) << r.message;
  }
  // The lambdas refer to this local vector, which is gone before hooks_ and driver_ are destroyed,
  // so nothing may play an ads line after the test body ends.
  std::vector<std::string> calls;
  hooks_.ads.fill = [&](bool on) { calls.push_back(on ? "fill on" : "fill off"); };
  hooks_.ads.watch = [&] { calls.push_back("watch"); };
  hooks_.ads.skip = [&] { calls.push_back("skip"); };
  driver_.reset();
  ExpectPasses("ads fill off\nads fill on\nads watch\nads skip\n");
  EXPECT_EQ(calls, (std::vector<std::string>{"fill off", "fill on", "watch", "skip"}));
}

TEST_F(DriverTest, StateNeedsTheGamesStateMachine) {
  DriverResult r = Play("expect state MenuState\n");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("not available"), std::string::npos);
  hooks_.gameState = [] { return std::string("GameState"); };
  driver_.reset();
  ExpectPasses("expect state GameState\n");
  r = Play("expect state MenuState\n");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("expected state MenuState, is GameState"), std::string::npos) << r.message;
}

TEST_F(DriverTest, StoreExpectationsReadStoredValuesAsText) {
  store_->SetInt("diamond", 1250);
  store_->SetFloat("paypal", 12.5f);
  store_->SetString("email", "a@b.c");
  // A missing key reads as empty text in "expect store", but "expect storenum" below reports it as
  // absent instead of taking it as 0. Both bounds of a range are included, so "1250 1250" accepts
  // exactly 1250.
  ExpectPasses(
      "expect store diamond \"1250\"\n"
      "expect store paypal \"12.5\"\n"
      "expect store email \"a@b.c\"\n"
      "expect store missing \"\"\n"
      "expect storenum diamond 1250 1250\n"
      "expect storenum paypal 12 13\n");
  DriverResult r = Play("expect storenum missing 0 1\n");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("absent"), std::string::npos);
  r = Play("expect storenum email 0 1\n");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("not a number"), std::string::npos);
}

TEST_F(DriverTest, NumbersReadAsThePlayerReadsThem) {
  ExpectPasses(
      "expect number DiamondBar/Amount 1249.9 1250.1\n"  // "1.25k"
      "expect number DollarBar/Amount 12.5 12.5\n");
  DriverResult r = Play("expect number Count 0 100\n");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("(not a number)"), std::string::npos) << r.message;
}

TEST(DisplayedNumber, Suffixes) {
  // Suffixes count in either case, so "1.23K" is 1230 and "3m" is 3000000. Blanks around the
  // number are ignored, a comma may group digits, and a minus sign stands before the dollar sign.
  const std::pair<const char*, double> good[] = {
      {"12.50", 12.5},  {"-5", -5},          {"1.20k", 1200}, {"3m", 3e6},  {" 7 ", 7},
      {"1.23K", 1230},  {"4.5M", 4.5e6},     {"1.2B", 1.2e9}, {"1T", 1e12}, {"6,905", 6905},
      {"$12.50", 12.5}, {"$1,000.00", 1000}, {"-$2.50", -2.5}};
  for (auto& [text, value] : good) {
    double v = 0;
    EXPECT_TRUE(ReadDisplayedNumber(text, v)) << text;
    EXPECT_DOUBLE_EQ(v, value) << text;
  }
  // A blank between number and suffix is refused, as is a suffix or dollar sign without digits.
  // "nan" is refused although the C library's own conversion functions accept it.
  for (const char* bad : {"", "k", "$", "5 k", "5 B", "1.2X", "Count: 1", "nan"}) {
    double v = 0;
    EXPECT_FALSE(ReadDisplayedNumber(bad, v)) << bad;
  }
}

TEST_F(DriverTest, AFailingExpectationStopsWithTheLineExpectedAndActual) {
  DriverResult r = Play(
      "press Plus\n"
      "expect text Count \"Count: 5\"\n"
      "press Plus\n");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.line, 2);
  EXPECT_NE(r.message.find("test.dgs:2: expect text Count \"Count: 5\""), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("expected text \"Count: 5\""), std::string::npos) << r.message;
  // The message quotes the text with its colour markup, although the check itself would also
  // accept the text without it.
  EXPECT_NE(r.message.find("reads \"Count: <color=#F2545B>1</color>\""), std::string::npos) << r.message;
  ExpectPasses("expect text Count \"Count: 1\"\n");  // the third line never ran

  // Line numbers start again at 1 with each script, even though the driver is the same one.
  r = Play("frames 1\nexpect number DiamondBar/Amount 0 10\n");
  EXPECT_EQ(r.line, 2);
  EXPECT_NE(r.message.find("expected a number in 0..10, reads \"1.25k\""), std::string::npos) << r.message;
  r = Play("expect interactable Locked true\n");
  EXPECT_NE(r.message.find("expected interactable true, is false"), std::string::npos) << r.message;
  r = Play("expect active Panel false\n");
  EXPECT_NE(r.message.find("expected active false, is true"), std::string::npos) << r.message;
}

TEST_F(DriverTest, PathsThatFindNoneOrSeveralObjectsStopTheScript) {
  DriverResult r = Play("press Nowhere\n");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("test.dgs:1: press Nowhere: no object at path \"Nowhere\""), std::string::npos) << r.message;
  r = Play("frames 1\npress Label\n");  // every button has one
  EXPECT_EQ(r.line, 2);
  EXPECT_NE(r.message.find("more than one object"), std::string::npos) << r.message;
  // Unlike a path that finds nothing, a path that finds several objects is an error in "expect
  // active" as well. The leading slash in the next script starts the path at the scene's root,
  // which singles out one Label.
  r = Play("expect active Label true\n");
  EXPECT_NE(r.message.find("more than one object"), std::string::npos) << r.message;
  ExpectPasses("expect text /Sample/Panel/Buttons/Plus/Label \"+1\"\n");
}

TEST_F(DriverTest, ShotsGoToTheScreenshotFolder) {
  SdlSession sdl(true);
  std::string error;
  auto renderer = Renderer::Create(RendererOptions{}, &error);
  ASSERT_TRUE(renderer) << error;
  ExpectPasses("shot skipped\n");  // no folder: skipped
  hooks_.screenshotDir = (dir_ / "shots").string();
  // The picture is drawn when the shot is asked for, then saved. The lambda refers to the local
  // renderer, so no shot may be played once this test body has ended.
  hooks_.saveShot = [&](const std::string& file, std::string* why) {
    renderer->Draw(world_, true);
    return renderer->SavePng(file, why);
  };
  driver_.reset();
  ExpectPasses("press Plus\nshot \"after plus\"\n");
  // The test never creates the shots folder itself, and the quoted name keeps its blank in the
  // file name. The size check rules out a file that was opened but left without a picture.
  EXPECT_TRUE(fs::exists(dir_ / "shots" / "after plus.png"));
  EXPECT_GT(fs::file_size(dir_ / "shots" / "after plus.png"), 10000u);
  EXPECT_FALSE(fs::exists(dir_ / "shots" / "skipped.png"));
}

}  // namespace
}  // namespace dg
