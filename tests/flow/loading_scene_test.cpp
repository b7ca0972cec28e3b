// The start-up scene (assets/Scenes/0.json) as the player sees it: the slider, the
// reachability check with a scripted ping, the login through the account component with
// scripted server answers, the retry screen, and the hand-over to the game scene.
#include "flow/loading_scene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "account/account_client.h"
#include "core/game_settings.h"
#include "platform/log/log.h"
#include "platform/drivers/net/fake_http_client.h"
#include "platform/drivers/net/ping.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/slider.h"
#include "screens/main_manager.h"
#include "services/cash_out_switch.h"
#include "services/game_service.h"
#include "services/stored_keys.h"
#include "support/game_test.h"

namespace dg {
namespace {

// Ends in a slash while the paths begin with one, so the scripted prefixes hold a double slash.
// They match the requests only as long as both sides join the two in this way.
constexpr char kBase[] = "https://127.0.0.1:9/";

// A ping whose attempts count how often they are looked at and reply when told.
class CountingPing final : public Ping {
 public:
  // Counts calls of done(), which lets a test tell how often the scene checked its ping without
  // knowing its timers.
  class Attempt final : public PingAttempt {
   public:
    bool done() const override {
      ++looks;
      return replied.load();
    }
    // -1 stands for no reply and turns up as such in the scene's failure log line.
    int replyTimeMs() const override { return replied ? 3 : -1; }
    // Ignores the time limit and returns at once, so a caller that waits cannot hold up a test.
    bool WaitFinished(std::chrono::milliseconds) const override { return replied; }
    // Mutable because done() is const and still has to count.
    mutable std::atomic<int> looks{0};
    std::atomic<bool> replied{false};
  };

  std::shared_ptr<PingAttempt> Start(const std::string& host) override {
    auto attempt = std::make_shared<Attempt>();
    // replyAtOnce is read once, here: changing it later affects the next attempt only. ReplyNow is
    // the way to answer attempts already started.
    attempt->replied = replyAtOnce;
    hosts.push_back(host);
    // Shared with the test, so looks can still be read after the scene has let go of the attempt.
    attempts.push_back(attempt);
    return attempt;
  }
  void ReplyNow() {
    for (auto& a : attempts) a->replied = true;
  }

  bool replyAtOnce = false;
  std::vector<std::string> hosts;
  std::vector<std::shared_ptr<Attempt>> attempts;
};

class LoadingSceneTest : public testing::GameTest {
 protected:
  LoadingSceneTest() {
    settings_.account.base_url = kBase;
    settings_.account.app_key = "12345678901234";
    settings_.account.secret = "AbCdEf123456";
    settings_.network.reachability_host = "127.0.0.1";
    InstallSettings(&settings_);
    hostServices.http = &http_;
    hostServices.ping = &ping_;
    hostServices.keepScreenAwake = [this] { ++keptAwake_; };
    // Answers arrive without the test's help. Tests that need a request left hanging switch this
    // off before StartUp.
    http_.SetAutoComplete(true);
    Answer("/api_v2/auth/register", R"({"code":0,"data":{"uid":"u1"}})");
    Answer("/api_v2/auth/login", R"({"code":0,"data":{"uid":"u1","has_not_global_draw":false}})");
    Answer("/api_v2/h5/userinfo", R"({"code":0,"data":{}})");
  }

  // The "?" closes the path, so a script for one call cannot match a longer path that starts the
  // same way. Scripting a path again takes the place of its earlier answer; the retry tests depend
  // on this.
  void Answer(const std::string& path, const std::string& body) {
    http_.ScriptPrefix(std::string(kBase) + path + "?", FakeHttpClient::Ok(body));
  }
  // Fails in the transport, so there is no answer body at all. A server that says no is scripted
  // with Answer and a non-zero code.
  void Refuse(const std::string& path) {
    http_.ScriptPrefix(std::string(kBase) + path + "?",
                       FakeHttpClient::Fails(HttpTransportError::ConnectionFailed, "Couldn't connect to server"));
  }

  // Loads scene 0 and runs frames until the slider's first move is over and the check has
  // looked at its ping once.
  void StartUp() {
    LoadScene(0);
    scene_ = world().FindObject("Canvas")->GetComponent<LoadingScene>();
    ASSERT_NE(scene_, nullptr);
    // Stops at the first frame that has an attempt, so tests can count frames and seconds from
    // there. The limit of 60 turns a check that never starts into a failure instead of an endless
    // loop.
    for (int i = 0; i < 60 && ping_.attempts.empty(); ++i) Step();
    ASSERT_EQ(ping_.attempts.size(), 1u) << "the check did not start after the slider's move";
  }

  std::string IconSprite() { return Find("Canvas/Tip404/Card/Icon")->GetComponent<Image>()->sprite; }
  float SliderValue() { return Find("Canvas/LoadingSlider")->GetComponent<Slider>()->value(); }
  // Counts requests since the test began, over all tries: after one retry a call made once per try
  // gives 2.
  int Requests(const std::string& path) {
    int n = 0;
    for (const auto& r : http_.Requests()) n += r.url.find(path + "?") != std::string::npos ? 1 : 0;
    return n;
  }

  Settings settings_;
  FakeHttpClient http_;
  CountingPing ping_;
  int keptAwake_ = 0;
  LoadingScene* scene_ = nullptr;
};

// The first look at 0.15 s must find the slider on its way and no ping; at 0.35 s in total it
// rests at exactly 0.3 and one ping is out. The check therefore follows the move and does not run
// beside it.
TEST_F(LoadingSceneTest, TheSliderMovesToThirtyPercentThenTheCheckStarts) {
  LoadScene(0);
  EXPECT_EQ(keptAwake_, 1);
  EXPECT_FALSE(Shown("Canvas/Tip404"));
  EXPECT_TRUE(Shown("Canvas/LoadingPanel"));
  Advance(0.15);
  EXPECT_GT(SliderValue(), 0.0f);
  EXPECT_LT(SliderValue(), 0.3f);
  EXPECT_TRUE(ping_.attempts.empty());
  Advance(0.2);
  EXPECT_FLOAT_EQ(SliderValue(), 0.3f);
  ASSERT_EQ(ping_.hosts.size(), 1u);
  EXPECT_EQ(ping_.hosts[0], "127.0.0.1");
}

TEST_F(LoadingSceneTest, AnImmediateReplyStartsTheLoginAfterOneFrameAndTheSliderWaitsForIt) {
  ping_.replyAtOnce = true;
  http_.SetAutoComplete(false);
  LogCapture log;
  StartUp();
  EXPECT_TRUE(log.Contains("LoadingScene: checking the network (answered at once: yes)"));
  EXPECT_TRUE(http_.Requests().empty());
  Step();
  EXPECT_TRUE(log.Contains("LoadingScene: the network is reachable"));
  EXPECT_EQ(Requests("/api_v2/auth/register"), 1) << "the account service did not start one frame after the reply";
  EXPECT_FALSE(Shown("Canvas/Tip404"));
  EXPECT_FALSE(Shown("Canvas/LoadingPanel"));
  // Until the login answer is in, the slider stays where it is.
  Advance(3);
  EXPECT_FLOAT_EQ(SliderValue(), 0.3f);
  EXPECT_EQ(world().currentScene(), 0);
}

TEST_F(LoadingSceneTest, ACompletedLoginFillsTheSliderInTwoSecondsAndLoadsTheGameScene) {
  ping_.replyAtOnce = true;
  CashOutSwitch::Set(false);
  StartUp();
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(Requests("/api_v2/auth/login"), 1);
  EXPECT_TRUE(CashOutSwitch::IsOn()) << "the login answer was not applied before the slider filled";
  Advance(1.0);
  EXPECT_GT(SliderValue(), 0.3f);
  EXPECT_LT(SliderValue(), 1.0f);
  EXPECT_EQ(world().currentScene(), 0);
  Advance(1.1);
  EXPECT_EQ(world().currentScene(), 1);
  EXPECT_EQ(world().FindObject("LoadingScene"), nullptr);
  // The account component lives on across the scene load, without its actions.
  ASSERT_NE(AccountClient::Existing(), nullptr);
  EXPECT_FALSE(AccountClient::Existing()->LoginAction);
}

TEST_F(LoadingSceneTest, NoReplyMeansSevenLooksThenTheRetryScreen) {
  LogCapture log;
  StartUp();
  EXPECT_TRUE(log.Contains("LoadingScene: checking the network (answered at once: no)"));
  Advance(6.5);
  EXPECT_FALSE(Shown("Canvas/Tip404"));
  Advance(0.6);
  EXPECT_EQ(ping_.attempts[0]->looks.load(), 7);
  EXPECT_EQ(scene_->examinations(), 7);
  EXPECT_TRUE(Shown("Canvas/Tip404"));
  EXPECT_FALSE(Shown("Canvas/LoadingPanel"));
  EXPECT_EQ(TextAt("Canvas/State"), "Status:NoNetwork");
  EXPECT_EQ(TextAt("Canvas/Tip404/Message"), LoadingScene::kNoNetworkMessage);
  EXPECT_TRUE(log.Contains("LoadingScene: no network (no answer to the ping)"));
  // Nothing more happens until the player asks.
  ping_.ReplyNow();
  Advance(10);
  EXPECT_EQ(ping_.attempts[0]->looks.load(), 7);
  EXPECT_EQ(ping_.attempts.size(), 1u);
  EXPECT_TRUE(http_.Requests().empty());
  EXPECT_EQ(world().currentScene(), 0);
}

TEST_F(LoadingSceneTest, RetryWhileOfflineConnectsOverTheRetryScreenThenFailsAgain) {
  StartUp();
  Advance(7.2);
  ASSERT_TRUE(Shown("Canvas/Tip404"));
  ASSERT_TRUE(Press("Canvas/Tip404/Retry"));
  EXPECT_EQ(TextAt("Canvas/State"), "Status:Connecting");
  EXPECT_TRUE(Shown("Canvas/LoadingPanel"));
  // The retry screen stays up under the connecting panel; it goes away only once the network is
  // reached.
  EXPECT_TRUE(Shown("Canvas/Tip404"));
  // The new ping starts within the press itself, before any frame, and gets its own seven looks.
  ASSERT_EQ(ping_.attempts.size(), 2u);
  Advance(6.5);
  EXPECT_EQ(TextAt("Canvas/State"), "Status:Connecting");
  Advance(0.6);
  EXPECT_EQ(ping_.attempts[1]->looks.load(), 7);
  EXPECT_EQ(TextAt("Canvas/State"), "Status:NoNetwork");
  EXPECT_FALSE(Shown("Canvas/LoadingPanel"));
}

TEST_F(LoadingSceneTest, RetryWithTheNetworkBackLogsIn) {
  StartUp();
  Advance(7.2);
  // Set before the press, since an attempt takes this value when it starts; the first attempt
  // stays unanswered.
  ping_.replyAtOnce = true;
  Press("Canvas/Tip404/Retry");
  Press("Canvas/Tip404/Retry");  // a second tap drops the first check: one login only
  Advance(0.5);
  EXPECT_FALSE(Shown("Canvas/Tip404"));
  EXPECT_EQ(Requests("/api_v2/auth/register"), 1);
  EXPECT_EQ(Requests("/api_v2/auth/login"), 1);
  Advance(2.1);
  EXPECT_EQ(world().currentScene(), 1);
}

TEST_F(LoadingSceneTest, AFailedLoginSaysSoAndRetryRegistersAndLogsInAgain) {
  ping_.replyAtOnce = true;
  // Overrides the constructor's good answers, so neither call of the first try gets through
  // although the ping replied.
  Refuse("/api_v2/auth/register");
  Refuse("/api_v2/auth/login");
  StartUp();
  Advance(0.5);
  EXPECT_EQ(TextAt("Canvas/State"), "Status:LoginFailed");
  EXPECT_TRUE(Shown("Canvas/Tip404"));
  EXPECT_FALSE(Shown("Canvas/LoadingPanel"));
  EXPECT_EQ(TextAt("Canvas/Tip404/Message"), LoadingScene::kServerUnreachableMessage);
  // A failed login must not move the slider: the retry fills it from 0.3 once its own login
  // succeeds.
  EXPECT_FLOAT_EQ(SliderValue(), 0.3f);
  EXPECT_EQ(Requests("/api_v2/auth/register"), 1);

  Answer("/api_v2/auth/register", R"({"code":0,"data":{"uid":"u1"}})");
  Answer("/api_v2/auth/login", R"({"code":0,"data":{"uid":"u1"}})");
  Press("Canvas/Tip404/Retry");
  EXPECT_EQ(TextAt("Canvas/State"), "Status:Connecting");
  Advance(0.5);
  EXPECT_EQ(Requests("/api_v2/auth/register"), 2);
  EXPECT_EQ(Requests("/api_v2/auth/login"), 2);
  EXPECT_FALSE(Shown("Canvas/Tip404"));
  Advance(2.1);
  EXPECT_EQ(world().currentScene(), 1);
}

TEST_F(LoadingSceneTest, ALoginFailureSaysItsCauseInPlainWordsWithTheSameRetry) {
  ping_.replyAtOnce = true;
  // With a stored user id the scene skips registration, so the login answer alone decides which
  // message is shown.
  store().SetString("pomelo_userid", "u1");
  struct Case {
    const char* name;
    std::function<void()> login;
    const char* message;
    const char* picture;
  };
  // Code 1003 is shown as a refusal, 1004 as a wrong device clock, and a transport failure as an
  // unreachable server. The last shares its picture with the offline screen, so only the message
  // tells those two apart.
  const Case cases[] = {
      {"refused", [this] { Answer("/api_v2/auth/login", R"({"code":1003,"msg":"bad sign"})"); },
       LoadingScene::kRefusedMessage, "Art/Loading/server_refused.svg"},
      {"server unreachable", [this] { Refuse("/api_v2/auth/login"); }, LoadingScene::kServerUnreachableMessage,
       "Art/Loading/no_network.svg"},
      {"device clock", [this] { Answer("/api_v2/auth/login", R"({"code":1004,"msg":"stale timestamp"})"); },
       LoadingScene::kClockWrongMessage, "Art/Loading/clock_wrong.svg"},
  };
  bool started = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.login();
    // The scene is loaded for the first case only. Later ones go through Retry on the same screen,
    // which also checks that words and picture of the case before are replaced.
    if (!started) {
      StartUp();
      started = true;
    } else {
      ASSERT_TRUE(Press("Canvas/Tip404/Retry"));
    }
    Advance(0.5);
    EXPECT_EQ(TextAt("Canvas/State"), "Status:LoginFailed");
    EXPECT_TRUE(Shown("Canvas/Tip404"));
    EXPECT_TRUE(Shown("Canvas/Tip404/Retry"));
    EXPECT_EQ(TextAt("Canvas/Tip404/Message"), c.message);
    EXPECT_EQ(IconSprite(), c.picture);
  }
  // Offline now: the no-network screen has its own words and picture again.
  ping_.replyAtOnce = false;
  ASSERT_TRUE(Press("Canvas/Tip404/Retry"));
  Advance(7.2);
  EXPECT_EQ(TextAt("Canvas/State"), "Status:NoNetwork");
  EXPECT_EQ(TextAt("Canvas/Tip404/Message"), LoadingScene::kNoNetworkMessage);
  EXPECT_EQ(IconSprite(), "Art/Loading/no_network.svg");
  // And the same retry logs in once the server lets the player in.
  ping_.replyAtOnce = true;
  Answer("/api_v2/auth/login", R"({"code":0,"data":{"uid":"u1"}})");
  ASSERT_TRUE(Press("Canvas/Tip404/Retry"));
  // Half a second for check and login as above, then 2.1 for the fill.
  Advance(2.6);
  EXPECT_EQ(world().currentScene(), 1);
}

TEST_F(LoadingSceneTest, ALoginAnsweredAfterTheSceneIsGoneCallsNothingThatIsGone) {
  ping_.replyAtOnce = true;
  http_.SetAutoComplete(false);
  store().SetString("pomelo_userid", "u1");
  StartUp();
  Step();  // reached: no registration with a stored user id
  Step();  // the login goes out
  ASSERT_EQ(http_.PendingCount(), 1);
  world().Destroy(Find("Canvas"));  // the start-up scene goes away
  Step();
  http_.CompleteAll();
  Advance(2.5);
  EXPECT_EQ(world().currentScene(), 0) << "a scene load was asked for by a controller that no longer exists";
  EXPECT_TRUE(CashOutSwitch::IsOn());
}

// ---------------------------------------------------------------- playing offline

// A returning player: a first start logged in (its switches kept), then the game starts
// again with the network gone (no ping reply) or with the server gone (ping answered,
// every request refused).
class OfflineStartTest : public LoadingSceneTest {
 protected:
  // The first start, online, with the server's cash-out switch as given; ends in scene 1.
  void FirstStartOnline(bool cashOut) {
    ping_.replyAtOnce = true;
    Answer("/api_v2/auth/login", cashOut ? R"({"code":0,"data":{"uid":"u1","has_not_global_draw":false}})"
                                         : R"({"code":0,"data":{"uid":"u1","has_not_global_draw":true}})");
    StartUp();
    Advance(2.6);
    ASSERT_EQ(world().currentScene(), 1);
  }
  // The game starts again (the account component, as a new program's, starts afresh).
  void StartAgain(bool networkAnswers) {
    ping_.replyAtOnce = networkAnswers;
    Refuse("/api_v2/auth/register");
    Refuse("/api_v2/auth/login");
    if (AccountClient* sdk = AccountClient::Existing()) world().Destroy(&sdk->gameObject());
    GameService* game = GameService::Instance();
    CashOutSwitch::Set(true);
    // A new program is online until its start finds no network, and owes no notice.
    game->EndPlayingOffline();
    game->TakeOfflineNotice();
    Step();
    const size_t checks = ping_.attempts.size();
    LoadScene(0);
    for (int i = 0; i < 60 && ping_.attempts.size() == checks; ++i) Step();
    ASSERT_EQ(ping_.attempts.size(), checks + 1) << "the check did not start";
  }
  std::string TipText() { return TextAt("Canvas/TipPanel/Content"); }
};

TEST_F(OfflineStartTest, AReturningPlayerPlaysOfflineOnTheLastLoginsSwitchesAndSaysSo) {
  struct Case {
    const char* name;
    bool networkAnswers;  // false: no ping reply; true: the ping is answered, the server is not
    double untilGame;     // seconds from the check's start to the game scene
  };
  FirstStartOnline(/*cashOut=*/false);
  for (const Case c : {Case{"no network", false, 7.2 + 2.1}, Case{"server stopped", true, 0.5 + 2.1}}) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    StartAgain(c.networkAnswers);
    Advance(c.untilGame);
    EXPECT_EQ(world().currentScene(), 1) << "the game did not start offline";
    EXPECT_FALSE(CashOutSwitch::IsOn()) << "the last login's cash-out switch was not applied";
    EXPECT_TRUE(GameService::Instance()->PlayingOffline());
    EXPECT_TRUE(Shown("Canvas/TipPanel"));
    EXPECT_EQ(TipText(), MainManager::kOfflineTip);
    EXPECT_TRUE(log.Contains("playing offline on the last login's switches, EntrySwitch:False"));
    // The tip says it once: the next game scene does not repeat it.
    EXPECT_FALSE(GameService::Instance()->TakeOfflineNotice());
  }
}

TEST_F(OfflineStartTest, TheGameLogsInAgainInTheBackgroundWhenTheServerReturns) {
  FirstStartOnline(/*cashOut=*/false);
  StartAgain(/*networkAnswers=*/false);
  Advance(7.2 + 2.1);
  ASSERT_EQ(world().currentScene(), 1);
  const int tried = Requests("/api_v2/auth/login");
  // While the server stays away, a login is tried every half minute, and the game plays on.
  Advance(AccountClient::kBackgroundLoginSeconds + 0.5);
  EXPECT_EQ(Requests("/api_v2/auth/login"), tried + 1);
  EXPECT_TRUE(GameService::Instance()->PlayingOffline());
  EXPECT_EQ(world().currentScene(), 1);
  // The server is back, with the cash-out switch on now: the next try logs in and the
  // switch applies to the game screen at once, as a login's does.
  Answer("/api_v2/auth/login", R"({"code":0,"data":{"uid":"u1","has_not_global_draw":false}})");
  Advance(AccountClient::kBackgroundLoginSeconds + 0.5);
  EXPECT_EQ(Requests("/api_v2/auth/login"), tried + 2);
  EXPECT_FALSE(GameService::Instance()->PlayingOffline());
  EXPECT_TRUE(CashOutSwitch::IsOn());
  EXPECT_TRUE(Shown("Canvas/Main/MoneyTree")) << "the game scene was left";
  // Online again, nothing more is sent.
  Advance(3 * AccountClient::kBackgroundLoginSeconds);
  EXPECT_EQ(Requests("/api_v2/auth/login"), tried + 2);
  EXPECT_EQ(store().GetInt(stored_key::kLastLoginCashOut, -1), 1) << "the new login's switch was not kept";
}

TEST_F(OfflineStartTest, AFirstStartWithoutTheServerStillWaitsOnTheRetryScreen) {
  // A user id from an earlier version, but no login this version has kept.
  store().SetString(stored_key::kPomeloUserId, "u1");
  for (bool networkAnswers : {false, true}) {
    SCOPED_TRACE(networkAnswers ? "server stopped" : "no network");
    StartAgain(networkAnswers);
    Advance(7.2 + 2.1);
    EXPECT_EQ(world().currentScene(), 0);
    EXPECT_TRUE(Shown("Canvas/Tip404"));
    EXPECT_FALSE(GameService::Instance()->PlayingOffline());
  }
}

}  // namespace
}  // namespace dg
