// The interstitial countdown (3-2-1-0, then one request) and the developer ad test panel.
#include <gtest/gtest.h>

#include "ads/ads_fixture.h"
#include "ads/interstitial_ad_count_down.h"
#include "ads/ad_test_panel.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/text.h"

namespace dg::testing {
namespace {

// Each test gets its own countdown from the prefab, still inactive, and starts it by activating
// the object. The constructor only looks the component up; the null check sits in the first test
// because gtest's ASSERT macros cannot be used in a constructor.
class CountDownTest : public AdsTest {
 protected:
  CountDownTest() {
    object = Instantiate("Prefabs/Ads/InterstitialCountDown", canvas);
    countDown = object->GetComponent<InterstitialAdCountDown>();
  }
  // A countdown without its text field yields "<no text>", so a comparison fails with a readable
  // value instead of a null dereference.
  std::string Shown() { return countDown->ConutDown ? countDown->ConutDown->text() : "<no text>"; }
  // Interstitial requests: each asks the SDK whether one is ready.
  int Requests() { return sdk.Count("IsReady", AdFormat::Interstitial); }

  GameObject* object = nullptr;
  InterstitialAdCountDown* countDown = nullptr;
};

TEST_F(CountDownTest, CountsThreeTwoOneZeroThenHidesAndAsksOnce) {
  ASSERT_NE(countDown, nullptr);
  ASSERT_FALSE(object->activeSelf());
  // A baseline, because the service has already asked for an interstitial when it was created.
  const int loads = sdk.Count("Load", AdFormat::Interstitial);
  object->SetActive(true);
  // Read before any time passes: activation itself has to put "3" on screen, not the first tick.
  std::vector<std::string> seen{Shown()};
  for (int second = 1; second <= 3; ++second) {
    Advance(1.0);
    seen.push_back(Shown());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1", "0"}));
  EXPECT_TRUE(object->activeSelf());
  EXPECT_EQ(Requests(), 0);
  // The "0" stays up for a full second, so the run lasts four: "3" at 0 s, "2" at 1 s, "1" at 2 s,
  // "0" at 3 s, hidden at 4 s.
  Advance(1.0);
  EXPECT_FALSE(object->activeSelf());
  EXPECT_EQ(Requests(), 1);
  // None was ready: the service only loads one; the countdown stays hidden and quiet.
  EXPECT_EQ(sdk.Count("Show", AdFormat::Interstitial), 0);
  EXPECT_EQ(sdk.Count("Load", AdFormat::Interstitial), loads + 1);
  // Long enough for two more full counts, so a timer that survived the hiding would show up as a
  // second request.
  Advance(10.0);
  EXPECT_FALSE(object->activeSelf());
  EXPECT_EQ(Requests(), 1);
}

TEST_F(CountDownTest, HidingRestartsTheCountAndDropsTheFirstRequest) {
  object->SetActive(true);
  Advance(2.0);
  EXPECT_EQ(Shown(), "1");
  object->SetActive(false);
  // Five seconds after the first activation, whose request was due at four.
  Advance(3.0);  // past the first activation's end
  EXPECT_EQ(Requests(), 0);
  object->SetActive(true);
  EXPECT_EQ(Shown(), "3");
  // Measured from the second activation: 3.9 s is just short of the request and 4.1 s just past
  // it.
  Advance(3.9);
  EXPECT_EQ(Requests(), 0);
  Advance(0.2);
  EXPECT_EQ(Requests(), 1);
}

TEST_F(CountDownTest, AReadyInterstitialIsShownAtTheEnd) {
  sdk.SetReady(AdFormat::Interstitial, true);
  object->SetActive(true);
  Advance(4.1);
  EXPECT_EQ(sdk.Count("Show", AdFormat::Interstitial), 1);
  EXPECT_FALSE(object->activeSelf());
}

// ---------------------------------------------------------------- the test panel

class TestPanelTest : public AdsTest {
 protected:
  // A missing button ends only this helper: the failure is recorded with the button's name, and
  // the calling test goes on.
  void Press(const std::string& button) {
    GameObject* o = world().FindByPath("TempAds/Panel/Card/Buttons/" + button);
    ASSERT_NE(o, nullptr) << button;
    o->GetComponent<Button>()->Click();
  }
};

TEST_F(TestPanelTest, OnlyDebugBuildsGetThePanel) {
  ShowAdTestPanelInDebugBuild(world());
  EXPECT_EQ(world().FindObject("TempAds"), nullptr);
  settings.game.debug = true;
  ShowAdTestPanelInDebugBuild(world());
  ShowAdTestPanelInDebugBuild(world());  // once only
  ASSERT_NE(world().FindObject("TempAds"), nullptr);
  EXPECT_EQ(world().FindByPath("/TempAds/Toggle") != nullptr, true);
}

TEST_F(TestPanelTest, ToggleOpensThePanelWhoseFirstShowingInitialisesAgain) {
  settings.game.debug = true;
  ShowAdTestPanelInDebugBuild(world());
  GameObject* panel = world().FindByPath("/TempAds/Panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->activeSelf());
  const int inits = sdk.Count("Initialize");
  world().FindByPath("/TempAds/Toggle")->GetComponent<Button>()->Click();
  EXPECT_TRUE(panel->activeSelf());
  ASSERT_NE(AdTestPanel::Instance(), nullptr);
  EXPECT_EQ(AdTestPanel::Instance()->onAds, ads);
  Step();  // Start runs in the next frame
  EXPECT_EQ(sdk.Count("Initialize"), inits + 1);
  // One click closes the panel and the next opens it again, so the component is activated twice
  // while its Start has already run.
  world().FindByPath("/TempAds/Toggle")->GetComponent<Button>()->Click();
  world().FindByPath("/TempAds/Toggle")->GetComponent<Button>()->Click();
  Step();
  EXPECT_EQ(sdk.Count("Initialize"), inits + 1);  // only the first showing
}

TEST_F(TestPanelTest, EachButtonDrivesItsAdOperation) {
  settings.game.debug = true;
  ShowAdTestPanelInDebugBuild(world());
  world().FindByPath("/TempAds/Toggle")->GetComponent<Button>()->Click();
  Step();
  // Drops the calls made by the panel's own initialisation, so the counts below start from zero.
  sdk.ClearCalls();

  // Just the rewarded video is made ready; the interstitial and native buttons therefore take the
  // path that finds no ad and loads one.
  sdk.SetReady(AdFormat::RewardedVideo, true);
  Press("ShowVideo");
  EXPECT_EQ(sdk.Count("Show", AdFormat::RewardedVideo), 1);
  EXPECT_FALSE(MediationAds::RewardedVideoCallback_);  // no reward action
  Press("ShowBanner");
  EXPECT_EQ(sdk.Count("ShowBanner"), 1);
  Press("HideBanner");
  EXPECT_EQ(sdk.Count("HideBanner"), 1);
  Press("ReShowBanner");
  EXPECT_EQ(sdk.Count("ReshowBanner"), 1);
  Press("ShowInterstitial");
  EXPECT_EQ(sdk.Count("IsReady", AdFormat::Interstitial), 1);
  Press("ShowNative");
  EXPECT_EQ(sdk.Count("Load", AdFormat::Native), 1);
}

}  // namespace
}  // namespace dg::testing
