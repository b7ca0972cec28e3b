// The lucky spin on the real game scene with the scripted ad SDK: the wheel's angle and
// the segment under the pointer, every prize, the spin counter and the one-minute
// cool-down from the seventh spin, an unavailable video, and the exit button's delay.
#include "screens/lucky_spin_panel.h"

#include <algorithm>
#include <cmath>
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ads/ads_fixture.h"
#include "core/game_clips.h"
#include "panels/panel_manager.h"
#include "platform/engine/event_system.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/time/date_time.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/text.h"
#include "services/exchange_record.h"
#include "services/game_service.h"
#include "services/player_service.h"
#include "services/stored_keys.h"
#include "services/withdrawal_records.h"
#include "screens/diamond_reward_panel.h"
#include "screens/paypal_reward_panel.h"
#include "tree/congratulation_panel.h"

namespace dg::testing {
namespace {

class LuckySpinTest : public AdsTest {
 protected:
  LuckySpinTest() : AdsTest(false) {
    LoadScene(1);
    ads = MediationAds::Instance();
    panels = PanelManager::Instance();
  }

  // Opens the panel as the main screen's button does; nullptr when it did not open.
  LuckySpinPanel* Open() {
    panels->PushPanel(UIPanelType::LuckySpin);
    auto* p = dynamic_cast<LuckySpinPanel*>(panels->GetPanel(UIPanelType::LuckySpin));
    EXPECT_NE(p, nullptr);
    EXPECT_TRUE(panels->IsOpen(UIPanelType::LuckySpin));
    return p;
  }
  GameObject* PanelPart(LuckySpinPanel* p, const char* path) { return p->gameObject().Find(path); }
  void PressSpin(LuckySpinPanel* p) { world().events().Press(PanelPart(p, "BG/Free")); }
  bool SpinPressable(LuckySpinPanel* p) { return p->_btnSpin->IsInteractable(); }
  bool ExitShown(LuckySpinPanel* p) { return p->_btnExit->gameObject().activeSelf(); }
  bool CountdownShown(LuckySpinPanel* p) { return p->_txtCountTime->gameObject().activeSelf(); }

  // Spins with a video that plays to its end, then runs the wheel until the prize is paid.
  void SpinToPrize(LuckySpinPanel* p, int id) {
    p->SetRewardID(id);
    sdk.SetReady(AdFormat::RewardedVideo, true);
    PressSpin(p);
    sdk.CompleteVideo();
    Step();  // the reward action starts the spin
    Advance(3.6);
  }

  // The segment whose label sits straight above the wheel's centre (under the pointer).
  int SegmentUnderPointer(LuckySpinPanel* p) {
    const Vec3 centre = p->_tfSpin->position();
    int best = -1;
    float bestY = -1e9f;
    for (int n = 0; n < LuckySpinPanel::kSegments; ++n) {
      GameObject* s = PanelPart(p, ("BG/Spin/Segment" + std::to_string(n)).c_str());
      if (!s) return -2;
      Vec3 at = s->transform().position();
      if (at.y - centre.y > bestY && std::abs(at.x - centre.x) < 1.0f) {
        bestY = at.y - centre.y;
        best = n;
      }
    }
    return best;
  }

  PanelManager* panels = nullptr;
};

// A rectangle on screen by its four world corners, in order around it.
struct Quad {
  std::string name;
  Vec2 c[4];
};

// Two convex quads overlap unless some edge of either separates them (touching is allowed).
bool Overlap(const Quad& a, const Quad& b) {
  for (const Quad* q : {&a, &b}) {
    for (int i = 0; i < 4; ++i) {
      Vec2 e = q->c[(i + 1) % 4] - q->c[i];
      Vec2 n{-e.y, e.x};
      auto range = [&](const Quad& r) {
        float lo = 1e30f, hi = -1e30f;
        for (const Vec2& p : r.c) {
          float d = n.x * p.x + n.y * p.y;
          lo = std::min(lo, d);
          hi = std::max(hi, d);
        }
        return std::pair{lo, hi};
      };
      auto [alo, ahi] = range(a);
      auto [blo, bhi] = range(b);
      const float slack = 1e-3f * std::sqrt(n.x * n.x + n.y * n.y);
      if (ahi <= blo + slack || bhi <= alo + slack) return false;
    }
  }
  return true;
}

// Every prize label and icon stays inside the wheel, no two of them touch, and each label
// reads along its segment's radius, outward from the hub, so none is upside down across
// its neighbour.
TEST_F(LuckySpinTest, WheelLabelsRunAlongTheirRadiusAndNeverOverlap) {
  LuckySpinPanel* p = Open();
  Vec3 wheel[4];
  p->_tfSpin->GetWorldCorners(wheel);
  const Vec2 centre{(wheel[0].x + wheel[2].x) / 2, (wheel[0].y + wheel[2].y) / 2};
  const float radius = std::hypot(wheel[2].x - wheel[1].x, wheel[2].y - wheel[1].y) / 2;
  std::vector<Quad> quads;
  for (int n = 0; n < LuckySpinPanel::kSegments; ++n) {
    for (const char* part : {"Icon", "Value"}) {
      std::string path = "BG/Spin/Segment" + std::to_string(n) + "/" + part;
      GameObject* o = PanelPart(p, path.c_str());
      ASSERT_NE(o, nullptr) << path;
      Vec3 w[4];
      o->transform().GetWorldCorners(w);
      Quad q{path, {}};
      for (int i = 0; i < 4; ++i) {
        q.c[i] = {w[i].x, w[i].y};
        EXPECT_LE(std::hypot(q.c[i].x - centre.x, q.c[i].y - centre.y), radius) << path << " leaves the wheel";
      }
      if (std::string(part) == "Value") {
        // Lower-left to lower-right is the way the text reads.
        Vec2 reads = q.c[3] - q.c[0];
        Vec2 mid{(q.c[0].x + q.c[2].x) / 2 - centre.x, (q.c[0].y + q.c[2].y) / 2 - centre.y};
        float cosine = (reads.x * mid.x + reads.y * mid.y) / (std::hypot(reads.x, reads.y) * std::hypot(mid.x, mid.y));
        EXPECT_GT(cosine, 0.999f) << path << " does not read outward along its radius";
      }
      quads.push_back(q);
    }
  }
  for (size_t i = 0; i < quads.size(); ++i)
    for (size_t j = i + 1; j < quads.size(); ++j)
      EXPECT_FALSE(Overlap(quads[i], quads[j])) << quads[i].name << " runs into " << quads[j].name;
}

// The wheel has no daily cap: the line under it says how many spins come before the
// minute's wait starts, in plain words.
TEST_F(LuckySpinTest, ThePanelSaysWhatSpinsAreLeftToday) {
  struct Case {
    int spinIndex;
    const char* text;
  } cases[] = {{0, "6 spins, then one a minute"},
               {5, "1 spin, then one a minute"},
               {6, "One spin a minute"},
               {9, "One spin a minute"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spinIndex);
    store().SetInt(stored_key::kSpinIndex, c.spinIndex);
    LuckySpinPanel* p = Open();
    EXPECT_EQ(p->_txtSpinsLeft->text(), c.text);
    EXPECT_TRUE(p->_txtSpinsLeft->gameObject().activeInHierarchy());
    panels->PopPanel(UIPanelType::LuckySpin);
  }
  // A spin is counted at once: the next showing says one fewer.
  store().SetInt(stored_key::kSpinIndex, 2);
  LuckySpinPanel* p = Open();
  SpinToPrize(p, 1);
  panels->PopPanel(UIPanelType::DiamondReward);
  p = Open();
  EXPECT_EQ(p->_txtSpinsLeft->text(), "3 spins, then one a minute");
}

TEST_F(LuckySpinTest, PrizeThreeTurnsTheWheelTo1215AndOpensTheFixedDiamondPanel) {
  WithdrawalRecords::Instance()->AddExchangeRecord(ExchangeType::Paypal, 10);  // a pending withdrawal counts the video
  LuckySpinPanel* p = Open();
  ASSERT_NE(p, nullptr);
  p->SetRewardID(3);
  sdk.SetReady(AdFormat::RewardedVideo, true);
  PressSpin(p);
  EXPECT_FALSE(SpinPressable(p));
  EXPECT_FALSE(ExitShown(p));
  sdk.CompleteVideo();
  Step();
  EXPECT_EQ(store().GetInt(stored_key::kSpinIndex), 1);
  EXPECT_EQ(WithdrawalRecords::Instance()->Records().back()[exchange_record::kVideos], "1");

  Advance(1.5);
  const float midTurn = p->_tfSpin->localEulerAngles.z;
  EXPECT_GT(midTurn, 0.0f);
  EXPECT_LT(midTurn, 1215.0f + 100.0f);
  Advance(1.55);  // three seconds in: the wheel has landed
  EXPECT_NEAR(p->_tfSpin->localEulerAngles.z, 1215.0f, 0.01f);
  EXPECT_EQ(SegmentUnderPointer(p), 3);
  EXPECT_TRUE(panels->IsOpen(UIPanelType::LuckySpin));  // the prize waits until 3.5 s

  Advance(0.5);
  EXPECT_FALSE(p->gameObject().activeSelf());
  EXPECT_TRUE(panels->IsOpen(UIPanelType::DiamondReward));
  EXPECT_EQ(static_cast<DiamondRewardPanel*>(panels->TopPanel())->input().prize, 5000);
  EXPECT_EQ(TextAt("/Canvas/SubPanels/DiamondReward/BG/Value"), "5,000");
  EXPECT_TRUE(SpinPressable(p));
  EXPECT_TRUE(ExitShown(p));
  EXPECT_EQ(store().GetInt(stored_key::LuckySpinCountKey(DateTime::UtcNow())), 1);
}

// The day's spins are counted under the day of the spin: a game left open past midnight
// starts the new day from zero and leaves the old day's count as it was.
TEST_F(LuckySpinTest, ASpinAfterMidnightCountsTowardTheNewDay) {
  const std::string firstDay = stored_key::LuckySpinCountKey(DateTime::UtcNow());
  LuckySpinPanel* p = Open();
  ASSERT_NE(p, nullptr);
  SpinToPrize(p, 5);
  panels->PopPanel(UIPanelType::CongratulationDoublePanel);
  ASSERT_EQ(store().GetInt(firstDay, 0), 1);
  AdvanceWallDays(1);
  const std::string nextDay = stored_key::LuckySpinCountKey(DateTime::UtcNow());
  ASSERT_NE(nextDay, firstDay);
  store().SetInt(stored_key::kSpinIndex, 0);  // no cool-down gets in the way
  p = Open();
  SpinToPrize(p, 5);
  EXPECT_EQ(store().GetInt(nextDay, 0), 1) << "the new day counts from zero";
  EXPECT_EQ(store().GetInt(firstDay, 0), 1);
}

TEST_F(LuckySpinTest, TheWheelTicksAsItsPrizesPassThePointerAndIsQuietAtRest) {
  LuckySpinPanel* p = Open();
  ASSERT_NE(p, nullptr);
  Advance(1.0);
  auto ticks = [this] { return std::count(audio.heard().begin(), audio.heard().end(), kClipWheelTick); };
  EXPECT_EQ(ticks(), 0) << "a wheel at rest is silent";
  SpinToPrize(p, 3);
  // 1215 degrees pass 27 prize edges of 45 degrees; at top speed one frame may pass two,
  // and the easing's swing back at the end passes some again.
  EXPECT_GE(ticks(), 14);
  const auto landed = ticks();
  Advance(1.0);
  EXPECT_EQ(ticks(), landed) << "no tick after the wheel stopped";
}

TEST_F(LuckySpinTest, EveryPrizeLandsUnderThePointerAndPaysByTheTable) {
  struct Case {
    int id;
    UIPanelType panel;
    int diamondValue;  // the prize handed to the diamond panel, or -1 for another panel
    int autoDelta, doubleDelta, rewardCount;
  };
  const Case cases[] = {
      {0, UIPanelType::PaypalReward, -1, 0, 0, -1},           {1, UIPanelType::DiamondReward, 1000, 0, 0, -1},
      {2, UIPanelType::DiamondReward, 2000, 0, 0, -1},        {3, UIPanelType::DiamondReward, 5000, 0, 0, -1},
      {4, UIPanelType::DiamondReward, 1000, 0, 0, -1},        {5, UIPanelType::CongratulationDoublePanel, -1, 0, 1, 1},
      {6, UIPanelType::CongratulationAutoPanel, -1, 1, 0, 1}, {7, UIPanelType::CongratulationDoublePanel, -1, 0, 3, 3},
  };
  PlayerService* wallet = PlayerService::Instance();
  for (const Case& c : cases) {
    store().SetInt(stored_key::kSpinIndex, 0);  // no cool-down gets in the way
    const int autoBefore = wallet->AutoClick(), doubleBefore = wallet->DoubleClick();
    LuckySpinPanel* p = Open();
    ASSERT_NE(p, nullptr);
    // Any angle left by the last spin: the wheel still lands on the drawn segment.
    SpinToPrize(p, c.id);
    EXPECT_EQ(SegmentUnderPointer(p), c.id) << "prize " << c.id;
    EXPECT_NEAR(std::fmod(p->_tfSpin->localEulerAngles.z, 360.0f), std::fmod(45.0f * c.id, 360.0f), 0.01f);
    EXPECT_GE(p->_tfSpin->localEulerAngles.z, 1080.0f);
    EXPECT_TRUE(panels->IsOpen(c.panel)) << "prize " << c.id;
    BasePanel* shown = panels->TopPanel();
    if (c.diamondValue >= 0) {
      auto* diamond = dynamic_cast<DiamondRewardPanel*>(shown);
      ASSERT_NE(diamond, nullptr) << "prize " << c.id;
      EXPECT_EQ(diamond->input().prize, c.diamondValue) << "prize " << c.id;
    }
    EXPECT_EQ(wallet->AutoClick() - autoBefore, c.autoDelta) << "prize " << c.id;
    EXPECT_EQ(wallet->DoubleClick() - doubleBefore, c.doubleDelta) << "prize " << c.id;
    if (c.rewardCount >= 0) {
      auto* congratulation = dynamic_cast<CongratulationPanel*>(shown);
      ASSERT_NE(congratulation, nullptr) << "prize " << c.id;
      EXPECT_EQ(congratulation->input().charges, c.rewardCount) << "prize " << c.id;
    }
    if (c.id == 0) {
      auto* paypal = dynamic_cast<PaypalRewardPanel*>(shown);
      ASSERT_NE(paypal, nullptr);
      EXPECT_FALSE(paypal->input().videoAllowed) << "a spin's PayPal prize needs no other video";
    }
    panels->PopPanel(c.panel);
    Advance(0.1);
  }
}

TEST_F(LuckySpinTest, SixthSpinIsFreeAndTheSeventhStartsAOneMinuteCoolDown) {
  store().SetInt(stored_key::kSpinIndex, 5);
  LuckySpinPanel* p = Open();
  SpinToPrize(p, 1);
  EXPECT_EQ(store().GetInt(stored_key::kSpinIndex), 6);
  EXPECT_EQ(store().GetString(stored_key::kSpinCoolingTime), "");

  p = Open();
  EXPECT_TRUE(SpinPressable(p));
  EXPECT_FALSE(CountdownShown(p));
  const DateTime granted = DateTime::UtcNow();
  SpinToPrize(p, 2);
  EXPECT_EQ(store().GetInt(stored_key::kSpinIndex), 6);
  EXPECT_EQ(store().GetString(stored_key::kSpinCoolingTime), granted.AddSeconds(60).ToStoredText());

  // Reopened within the minute: disabled, with the time left counting down.
  AdvanceWall(30);
  p = Open();
  EXPECT_FALSE(SpinPressable(p));
  EXPECT_TRUE(CountdownShown(p));
  EXPECT_NEAR(p->_iTime, 30.0, 0.01);
  Step();
  EXPECT_EQ(p->_txtCountTime->text(), "00:29");  // a frame after 00:30 was shown
  Advance(20);
  EXPECT_EQ(p->_txtCountTime->text(), "00:09");
  Advance(10.1);
  EXPECT_TRUE(SpinPressable(p));
  EXPECT_FALSE(CountdownShown(p));
  EXPECT_EQ(store().GetString(stored_key::kSpinCoolingTime), "");
}

TEST_F(LuckySpinTest, ReopeningAfterTheMinuteEnablesTheSpinAtOnce) {
  store().SetInt(stored_key::kSpinIndex, 6);
  LuckySpinPanel* p = Open();
  SpinToPrize(p, 4);
  ASSERT_NE(store().GetString(stored_key::kSpinCoolingTime), "");
  AdvanceWall(61);
  p = Open();
  EXPECT_TRUE(SpinPressable(p));
  EXPECT_FALSE(CountdownShown(p));
  EXPECT_EQ(store().GetString(stored_key::kSpinCoolingTime), "");
}

TEST_F(LuckySpinTest, ADamagedCoolDownIsDroppedWithALogLine) {
  store().SetString(stored_key::kSpinCoolingTime, "2026-13-45");
  LogCapture log;
  LuckySpinPanel* p = Open();
  EXPECT_TRUE(SpinPressable(p));
  EXPECT_TRUE(log.Contains("SpinCoolingTime"));
  EXPECT_EQ(store().GetString(stored_key::kSpinCoolingTime), "");
}

TEST_F(LuckySpinTest, NoVideoReadyKeepsTheResultAndShowsTheExitThenTheRetryStillSpins) {
  LuckySpinPanel* p = Open();
  Advance(3.1);
  p->SetRewardID(6);
  const float angle = p->_tfSpin->localEulerAngles.z;
  PressSpin(p);
  EXPECT_TRUE(ExitShown(p));
  EXPECT_TRUE(SpinPressable(p));
  EXPECT_EQ(p->_iRewardID, 6);
  Advance(1);
  EXPECT_EQ(p->_tfSpin->localEulerAngles.z, angle);
  EXPECT_EQ(store().GetInt(stored_key::kSpinIndex), 0);

  // The overlay asks once more after five seconds; a video has come meanwhile.
  sdk.SetReady(AdFormat::RewardedVideo, true);
  Advance(4.1);
  EXPECT_EQ(sdk.Count("Show", AdFormat::RewardedVideo), 1);
  sdk.CompleteVideo();
  Step();
  Advance(1.0);
  EXPECT_FALSE(ExitShown(p));  // nothing to press while the wheel turns
  EXPECT_FALSE(SpinPressable(p));
  Advance(2.6);
  EXPECT_EQ(store().GetInt(stored_key::kSpinIndex), 1);
  EXPECT_EQ(SegmentUnderPointer(p), 6);
  EXPECT_TRUE(panels->IsOpen(UIPanelType::CongratulationAutoPanel));
}

TEST_F(LuckySpinTest, ExitAppearsThreeSecondsAfterOpeningAndClosesThePanel) {
  LuckySpinPanel* p = Open();
  EXPECT_FALSE(ExitShown(p));
  Advance(2.9);
  EXPECT_FALSE(ExitShown(p));
  Advance(0.2);
  ASSERT_TRUE(ExitShown(p));
  world().events().Press(&p->_btnExit->gameObject());
  EXPECT_FALSE(p->gameObject().activeSelf());
  EXPECT_EQ(panels->TopPanel(), nullptr);
}

TEST_F(LuckySpinTest, TheDelayedExitStaysHiddenWhileTheVideoPlaysAndTheWheelTurns) {
  LuckySpinPanel* p = Open();
  p->SetRewardID(2);
  sdk.SetReady(AdFormat::RewardedVideo, true);
  Advance(1.0);
  PressSpin(p);
  Advance(2.5);  // the exit's 3 seconds pass while the video plays
  EXPECT_FALSE(ExitShown(p));
  sdk.CompleteVideo();
  Step();
  Advance(2.5);  // and while the wheel turns
  EXPECT_FALSE(ExitShown(p));
  Advance(1.1);
  EXPECT_TRUE(panels->IsOpen(UIPanelType::DiamondReward));
}

TEST_F(LuckySpinTest, AVideoClosedWithoutItsRewardGivesTheButtonsBack) {
  LuckySpinPanel* p = Open();
  Advance(3.1);
  p->SetRewardID(3);
  sdk.SetReady(AdFormat::RewardedVideo, true);
  PressSpin(p);
  Advance(1);
  EXPECT_FALSE(ExitShown(p));
  EXPECT_FALSE(SpinPressable(p));
  sdk.DeliverClosed(false);  // skipped before the end
  Step();
  Step();
  EXPECT_TRUE(ExitShown(p));
  EXPECT_TRUE(SpinPressable(p));
  EXPECT_EQ(p->_iRewardID, 3);
  EXPECT_EQ(store().GetInt(stored_key::kSpinIndex), 0);
  Advance(10);
  EXPECT_TRUE(panels->IsOpen(UIPanelType::LuckySpin));
}

TEST_F(LuckySpinTest, EveryShowingDrawsAgainUniformly) {
  LuckySpinPanel* p = Open();
  p->SeedRandom(11);
  std::map<int, int> seen;
  const int draws = 800;
  for (int i = 0; i < draws; ++i) {
    p->HidePanel();
    p->OpenPanel();
    ++seen[p->_iRewardID];
  }
  ASSERT_EQ(seen.size(), 8u);
  for (auto [id, count] : seen) {
    EXPECT_GT(count, 60) << id;  // about 100 each
    EXPECT_LT(count, 140) << id;
  }
}

// The game scene without an ad SDK, for tests that kill a forked child: the SDK's event
// thread would not exist in the child (and could hold a lock there for good). The spin's
// video is taken as watched by calling its reward action.
class LuckySpinCrashTest : public GameTest {
 protected:
  LuckySpinCrashTest() {
    LoadScene(1);
    panels = PanelManager::Instance();
  }
  PanelManager* panels = nullptr;
};

// A boost prize and the day's spin count are stored as one: a child killed the moment the
// charges change leaves both as they were; without the kill both are there.
TEST_F(LuckySpinCrashTest, AKillWhileABoostPrizeIsPaidKeepsPrizeAndSpinCountTogether) {
  struct Case {
    int id;
    WalletValue charges;
    const char* key;
    int gained;
  } cases[] = {{5, WalletValue::DoubleClick, "DoubleClick", 1}, {6, WalletValue::AutoClick, "AutoClick", 1}};
  const std::string day = stored_key::LuckySpinCountKey(DateTime::UtcNow());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    store().SetInt(stored_key::kSpinIndex, 0);
    const int charges = store().GetInt(c.key, -1);
    const int spins = store().GetInt(day, 0);
    panels->PushPanel(UIPanelType::LuckySpin);
    auto* p = dynamic_cast<LuckySpinPanel*>(panels->GetPanel(UIPanelType::LuckySpin));
    ASSERT_NE(p, nullptr);
    p->SetRewardID(c.id);
    ASSERT_EQ(KilledAtWalletChange(c.charges,
                                   [&] {
                                     p->OnLuckySpinStart();
                                     Advance(3.6);
                                   }),
              "");
    auto disk = OnDisk();
    EXPECT_EQ(disk->GetInt(c.key, -1), charges);
    EXPECT_EQ(disk->GetInt(day, 0), spins);

    p->OnLuckySpinStart();
    Advance(3.6);
    disk = OnDisk();
    EXPECT_EQ(disk->GetInt(c.key, -1), charges + c.gained);
    EXPECT_EQ(disk->GetInt(day, 0), spins + 1);
    panels->PopPanel(panels->IsOpen(UIPanelType::CongratulationAutoPanel) ? UIPanelType::CongratulationAutoPanel
                                                                          : UIPanelType::CongratulationDoublePanel);
    Advance(0.1);
  }
}

// The spin used and what its video advances in the withdrawals commit as one: here the
// video's check fails an expired order and gives its dollars back, and a child killed at
// that refund leaves the spin unused and the order open.
TEST_F(LuckySpinCrashTest, AKillWhileTheSpinsVideoIsCountedLeavesTheSpinUnused) {
  store().SetInt(stored_key::kSpinIndex, 2);
  PlayerService::Instance()->SetPaypalNum(10.0f);
  WithdrawalRecords::Instance()->Restore(
      {exchange_record::Make(DateTime::UtcNow(), ExchangeType::Paypal, 200, PaypalExchangeState::Pending, 0)});
  wallClock.AdvanceSeconds(8 * 86400.0);
  panels->PushPanel(UIPanelType::LuckySpin);
  auto* p = dynamic_cast<LuckySpinPanel*>(panels->GetPanel(UIPanelType::LuckySpin));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(KilledAtWalletChange(WalletValue::Dollars, [&] { p->OnLuckySpinStart(); }), "");
  auto disk = OnDisk();
  EXPECT_EQ(disk->GetInt(stored_key::kSpinIndex, -1), 2);
  EXPECT_FLOAT_EQ(disk->GetFloat(stored_key::kPaypal, -1), 10.0f);
  EXPECT_EQ(exchange_record::Split(disk->GetString(stored_key::ExchangeRecordEntry(0)))[exchange_record::kState],
            "Pending");

  p->OnLuckySpinStart();
  disk = OnDisk();
  EXPECT_EQ(disk->GetInt(stored_key::kSpinIndex, -1), 3);
  EXPECT_FLOAT_EQ(disk->GetFloat(stored_key::kPaypal, -1), 210.0f);
}

}  // namespace
}  // namespace dg::testing
