// The panel manager in the game scene: one open panel, created once and reused, the
// banner following it; and the fading tip.
#include <gtest/gtest.h>

#include "panels/base_panel.h"
#include "panels/tip_panel.h"
#include "panels/panel_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ui/canvas_group.h"
#include "platform/engine/ui/text.h"
#include "screens/screens_fixture.h"

namespace dg::testing {
namespace {

// Every test begins in play with no panel open and an empty list of ad calls. The calls are
// cleared last in SetUp, so the banner counts hold only what the test itself caused, not what
// loading the scene or entering play did.
class PanelManagerTest : public ScreensTest {
 protected:
  void SetUp() override {
    Boot();
    Play();
    ads.ClearCalls();
  }
  int Impressions() { return Events("PayPal_impression"); }
  // Adds up both calls that put a banner on screen, so a test counts one showing whichever of the
  // two the game used.
  int BannerShows() { return ads.Count("ShowBanner") + ads.Count("ReshowBanner"); }
  int BannerHides() { return ads.Count("HideBanner"); }
  // Walks the calls from oldest to newest and overwrites the result on each match, so the newest
  // banner call wins. All three banner calls have "Banner" in their names; the result is empty if
  // none was made since the last clear.
  std::string LastBannerCall() {
    std::string last;
    for (const ScriptedAdCall& call : ads.Calls())
      if (call.what.find("Banner") != std::string::npos) last = call.what;
    return last;
  }
  std::string Tip() { return TextAt("/Canvas/TipPanel/Content"); }
  float TipAlpha() { return Find("/Canvas/TipPanel")->GetComponent<CanvasGroup>()->alpha(); }
  bool TipShown() { return Shown("/Canvas/TipPanel"); }
};

TEST_F(PanelManagerTest, APanelIsCreatedOnceUnderSubPanelsAndNamedAfterItsType) {
  BasePanel* first = panels().GetPanel(UIPanelType::DiamondReward);
  ASSERT_NE(first, nullptr);
  // Path() gives the path without the leading slash that the paths passed to Find carry.
  EXPECT_EQ(first->gameObject().Path(), "Canvas/SubPanels/DiamondReward");
  EXPECT_EQ(first->uIPanelType, UIPanelType::DiamondReward);
  EXPECT_FALSE(first->gameObject().activeSelf()) << "created, not opened";
  EXPECT_EQ(panels().GetPanel(UIPanelType::DiamondReward), first);
  panels().PushPanel(UIPanelType::DiamondReward);
  EXPECT_EQ(panels().TopPanel(), first);
  // Two GetPanel calls and one push have asked for this type by now, so a single child proves they
  // all share one object.
  EXPECT_EQ(Find("/Canvas/SubPanels")->childCount(), 1);
}

TEST_F(PanelManagerTest, PushShowsTheBannerAndPopHidesIt) {
  panels().PushPanel(UIPanelType::Set);
  EXPECT_EQ(OpenPanel(), "Set");
  EXPECT_TRUE(Shown(PanelPath(UIPanelType::Set)));
  EXPECT_EQ(BannerShows(), 1);
  panels().PopPanel(UIPanelType::Set);
  EXPECT_EQ(OpenPanel(), "");
  EXPECT_FALSE(Shown(PanelPath(UIPanelType::Set)));
  EXPECT_EQ(BannerHides(), 1);
}

TEST_F(PanelManagerTest, OpeningTheOpenPanelHidesAndShowsItAgain) {
  panels().PushPanel(UIPanelType::PaypalReward);
  EXPECT_EQ(Impressions(), 1);
  // Goes past the three seconds for which the exit stays hidden, so that the second push has a
  // visible exit to hide again.
  Advance(3.5);
  EXPECT_TRUE(Shown(PanelPath(UIPanelType::PaypalReward) + "/BG/Exit"));
  panels().PushPanel(UIPanelType::PaypalReward);
  EXPECT_EQ(Impressions(), 2) << "its shown handler ran again";
  EXPECT_FALSE(Shown(PanelPath(UIPanelType::PaypalReward) + "/BG/Exit")) << "a fresh opening hides the exit again";
  EXPECT_EQ(OpenPanel(), "PaypalReward");
  // The delay is counted from the second push: at 2.9 seconds the exit is still hidden, at 3.1 it
  // shows.
  Advance(2.9);
  EXPECT_FALSE(Shown(PanelPath(UIPanelType::PaypalReward) + "/BG/Exit"))
      << "the delay of the first opening does not cut the second one short";
  Advance(0.2);
  EXPECT_TRUE(Shown(PanelPath(UIPanelType::PaypalReward) + "/BG/Exit"));
}

TEST_F(PanelManagerTest, OpeningBReplacesAAndClosingBLeavesNothingOpen) {
  panels().PushPanel(UIPanelType::Set);
  panels().PushPanel(UIPanelType::DiamondReward);
  EXPECT_EQ(OpenPanel(), "DiamondReward");
  EXPECT_FALSE(Shown(PanelPath(UIPanelType::Set)));
  // Pushing DiamondReward closed Set for good rather than keeping it underneath, so this pop has
  // nothing to go back to.
  panels().PopPanel(UIPanelType::DiamondReward);
  EXPECT_EQ(OpenPanel(), "");
  EXPECT_FALSE(Shown(PanelPath(UIPanelType::Set))) << "A does not come back by itself";
}

// A panel that hides itself is no longer open: it leaves the stack and takes the banner
// along, whether it hides as it opens (the novice offer after its day) or later.
TEST_F(PanelManagerTest, APanelThatHidesItselfLeavesTheStackAndTheBanner) {
  panels().PushPanel(UIPanelType::NoviceRedeem);  // its day is over: it hides as it opens
  EXPECT_FALSE(Shown(PanelPath(UIPanelType::NoviceRedeem)));
  EXPECT_EQ(OpenPanel(), "");
  // Only the last banner call matters here: whether or not the banner came up for a moment, it
  // must end hidden.
  EXPECT_EQ(LastBannerCall(), "HideBanner");

  panels().PushPanel(UIPanelType::Set);
  EXPECT_NE(LastBannerCall(), "HideBanner");
  // Switches the object off directly, without PopPanel, so the manager has to notice by itself.
  // The frame after it gives the manager time to do so.
  Find(PanelPath(UIPanelType::Set))->SetActive(false);
  Step();
  EXPECT_EQ(LastBannerCall(), "HideBanner") << "gone by the end of the frame";
  EXPECT_EQ(OpenPanel(), "");

  // Nothing is left behind to close: the next panel opens and closes as usual.
  ads.ClearCalls();
  panels().PushPanel(UIPanelType::DiamondReward);
  EXPECT_EQ(OpenPanel(), "DiamondReward");
  panels().PopPanel(UIPanelType::DiamondReward);
  EXPECT_EQ(OpenPanel(), "");
  EXPECT_EQ(BannerShows(), 1);
  EXPECT_EQ(BannerHides(), 1);
}

TEST_F(PanelManagerTest, PopWithNothingOpenOnlyHidesTheBanner) {
  // The hide request goes out even with no panel open, and naming a type that was never created
  // must not create it.
  panels().PopPanel(UIPanelType::Gift);
  EXPECT_EQ(OpenPanel(), "");
  EXPECT_EQ(BannerHides(), 1);
  EXPECT_EQ(Find("/Canvas/SubPanels")->childCount(), 0) << "nothing was created";
}

TEST_F(PanelManagerTest, PopOfAnotherTypeClosesWhateverIsOpen) {
  panels().PushPanel(UIPanelType::DiamondReward);
  // The type passed to PopPanel does not choose what closes: Set is named here, yet the open
  // DiamondReward is the one that goes.
  panels().PopPanel(UIPanelType::Set);
  EXPECT_EQ(OpenPanel(), "");
  EXPECT_FALSE(Shown(PanelPath(UIPanelType::DiamondReward)));
}

TEST_F(PanelManagerTest, ATypeWithoutATemplateOpensNothingAndIsLogged) {
  panels().PushPanel(UIPanelType::Set);
  // The push fails before it touches the open panel, so Set must survive it. The second attempt
  // below runs with nothing open, where the banner must end hidden.
  panels().PushPanel(UIPanelType::ExchangeRecord);
  EXPECT_EQ(OpenPanel(), "Set") << "the open panel stays";
  EXPECT_TRUE(log.Contains("panel type ExchangeRecord has no template"));
  panels().PopPanel(UIPanelType::Set);
  panels().PushPanel(UIPanelType::ExchangeRecord);
  EXPECT_EQ(OpenPanel(), "");
  EXPECT_EQ(LastBannerCall(), "HideBanner") << "no banner is left without a panel";
}

TEST_F(PanelManagerTest, TheTipFadesOverFourSecondsAndHidesItself) {
  panels().OpenTipPanel("You don't have enough money");
  EXPECT_TRUE(TipShown());
  EXPECT_EQ(Tip(), "You don't have enough money");
  EXPECT_FLOAT_EQ(TipAlpha(), 1.0f);
  Advance(2.0);
  // The wide tolerance accepts an alpha from 0.25 to 0.75, so the test does not fix the exact
  // curve of the fade.
  EXPECT_NEAR(TipAlpha(), 0.5f, 0.25f) << "half way through the fade";
  // Brings the total to 3.9 seconds, just inside the fade; the next 0.2 makes 4.1, just past it.
  Advance(1.9);
  EXPECT_TRUE(TipShown());
  Advance(0.2);
  EXPECT_FALSE(TipShown());
}

TEST_F(PanelManagerTest, ASecondTipReplacesTheTextAndEndsWithTheFirstFade) {
  panels().OpenTipPanel("first");
  Advance(1.0);
  panels().OpenTipPanel("second");
  EXPECT_EQ(Tip(), "second");
  // The first tip is now 3.9 seconds old and the second 2.9. At 4.1 seconds both are gone; a fade
  // restarted by the second tip would have lasted until 5.0.
  Advance(2.9);
  EXPECT_TRUE(TipShown());
  Advance(0.2);
  EXPECT_FALSE(TipShown()) << "gone 4 seconds after the first tip appeared";
}

TEST_F(PanelManagerTest, ATipAfterTheLastOneEndedStartsFullyVisibleAndFadesAgain) {
  panels().OpenTipPanel("first");
  // The first fade must be over, or the second tip would merely join it as in the test above.
  // Hence the fatal assertion that follows.
  Advance(4.2);
  ASSERT_FALSE(TipShown());
  panels().OpenTipPanel("again");
  // The finished fade left the tip faded out, so opening it again has to put the alpha back to
  // full.
  EXPECT_FLOAT_EQ(TipAlpha(), 1.0f);
  Advance(3.9);
  EXPECT_TRUE(TipShown());
  EXPECT_EQ(Tip(), "again");
  Advance(0.2);
  EXPECT_FALSE(TipShown());
}

}  // namespace
}  // namespace dg::testing
