// Video-gated rewards of the game scene, end to end through the ad service: each pays only
// once the SDK reports the reward, never on a close alone.
#include <gtest/gtest.h>

#include "ads/ads_fixture.h"
#include "panels/panel_manager.h"
#include "platform/engine/event_system.h"
#include "services/game_service.h"
#include "services/player_service.h"
#include "services/withdrawal_records.h"

namespace dg::testing {
namespace {

class VideoGateTest : public AdsTest {
 protected:
  VideoGateTest() : AdsTest(false) {
    LoadScene(1);
    ads = MediationAds::Instance();
  }
  // The video count of the last withdrawal record: every paid video counts one.
  std::string CountedVideos() { return WithdrawalRecords::Instance()->Records().back()[exchange_record::kVideos]; }
};

TEST_F(VideoGateTest, LevelSkipPaysOnlyOnTheReward) {
  WithdrawalRecords::Instance()->AddExchangeRecord(ExchangeType::Paypal, 10);
  sdk.SetReady(AdFormat::RewardedVideo, true);
  ASSERT_TRUE(Press("Canvas/Menu/Start"));
  Step();
  ASSERT_TRUE(Press("Canvas/Main/SkipLevel"));
  EXPECT_EQ(sdk.Count("Show", AdFormat::RewardedVideo), 1);
  sdk.DeliverClosed(true);  // a close, whatever its flag, pays nothing
  Advance(1);
  EXPECT_EQ(CountedVideos(), "0");

  sdk.SetReady(AdFormat::RewardedVideo, true);
  ASSERT_TRUE(Press("Canvas/Main/SkipLevel"));
  sdk.DeliverReward();
  EXPECT_EQ(CountedVideos(), "0");  // not before the main thread's next frame
  Step();
  EXPECT_EQ(CountedVideos(), "1");
}

TEST_F(VideoGateTest, DiamondRewardPanelPaysAfterTheVideo) {
  PlayerService* wallet = PlayerService::Instance();
  PanelManager::Instance()->PushPanel(UIPanelType::DiamondReward, DiamondRewardOffer{.prize = 100});
  Step();
  const int before = wallet->DiamondNum();
  sdk.SetReady(AdFormat::RewardedVideo, true);
  ASSERT_TRUE(Press("Canvas/SubPanels/DiamondReward/BG/Confirm"));
  Advance(3);
  EXPECT_EQ(wallet->DiamondNum(), before);
  sdk.CompleteVideo();
  Advance(3);
  EXPECT_EQ(wallet->DiamondNum(), before + 200);
}

}  // namespace
}  // namespace dg::testing
