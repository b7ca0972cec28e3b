/*
 * Sends events to the recording analytics double before and after Start and reads back what it
 * kept. Start supplies the channel that later events carry, so an event's recorded channel and
 * beforeStart flag depend on whether Start came first.
 */
#include "platform/analytics/recording_analytics.h"

#include "platform/log/log.h"

#include <gtest/gtest.h>

namespace dg {
namespace {

TEST(RecordingAnalytics, KeepsStartSwitchAndEventsInOrder) {
  RecordingAnalytics analytics;
  EXPECT_FALSE(analytics.started());
  analytics.Start("0123456789abcdef01234567", "Diamond Grove");
  analytics.SetLogEnabled(true);
  analytics.Event("PayPal_impression");
  analytics.Event("PayPal_click", {{"tier", "5"}});

  EXPECT_EQ(analytics.startCount(), 1);
  EXPECT_EQ(analytics.appKey(), "0123456789abcdef01234567");
  EXPECT_EQ(analytics.channel(), "Diamond Grove");
  EXPECT_TRUE(analytics.logEnabled());
  EXPECT_EQ(analytics.names(), (std::vector<std::string>{"PayPal_impression", "PayPal_click"}));
  EXPECT_EQ(analytics.events()[1].properties.at("tier"), "5");
  EXPECT_EQ(analytics.events()[1].channel, "Diamond Grove");
  EXPECT_FALSE(analytics.events()[1].beforeStart);
}

TEST(RecordingAnalytics, EventBeforeStartIsWarnedAndStillRecorded) {
  LogCapture capture;
  RecordingAnalytics analytics;
  analytics.Event("Paypal_homepage");
  EXPECT_EQ(capture.Count("\"Paypal_homepage\" sent before Start"), 1);
  ASSERT_EQ(analytics.events().size(), 1u);
  EXPECT_TRUE(analytics.events()[0].beforeStart);
  // No Start has supplied a channel yet, so the event carries an empty one. It is kept all the
  // same, beside the single warning in the log.
  EXPECT_EQ(analytics.events()[0].channel, "");
}

}  // namespace
}  // namespace dg
