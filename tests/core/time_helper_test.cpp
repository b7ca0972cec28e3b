/*
 * Checks local dates, time stamps, day comparison, duration text and ids made from stamps, with
 * the wall clock set by hand. The helper reads a process-wide clock, so the fixture installs its
 * own before each test and takes it out afterwards; NotSameDay and SecondToTime are tested without
 * one. Stamps are counted from StartTime(), the epoch in local time, so the zone offset cancels
 * out as long as it is the same now as it was at the epoch.
 */
#include "core/time_helper.h"

#include "platform/log/log.h"
#include "platform/time/wall_clock.h"

#include <gtest/gtest.h>

#include <set>

namespace dg {
namespace {

constexpr int64_t kNewYear2026 = 1767225600000;  // 2026-01-01 00:00:00 UTC, in ms

class TimeHelperTest : public ::testing::Test {
 protected:
  void SetUp() override { clock::SetWall(&clock_); }
  // Has to happen before clock_ is destroyed with the fixture, because the global clock refers to
  // it by address.
  void TearDown() override { clock::SetWall(nullptr); }
  ManualWallClock clock_{kNewYear2026};
};

// A zone whose offset now differs from its offset at the epoch (summer time).
class SummerTimeClock final : public WallClock {
 public:
  int64_t NowUnixMillis() const override { return kNewYear2026; }
  // One hour ahead up to the end of the epoch's first day and two hours ahead after it, which
  // makes a difference of 3600 seconds.
  int32_t LocalOffsetSeconds(int64_t unixSeconds) const override { return unixSeconds < 86400 ? 3600 : 7200; }
};

TEST_F(TimeHelperTest, StartTimeIsTheEpochInLocalWallClockTime) {
  clock_.SetLocalOffsetSeconds(8 * 3600);
  EXPECT_EQ(TimeHelper::StartTime().ToStoredText(), "1970/01/01 08:00:00");
  // Five hours behind UTC puts the epoch on the evening before, so even the year changes.
  clock_.SetLocalOffsetSeconds(-5 * 3600);
  EXPECT_EQ(TimeHelper::StartTime().ToStoredText(), "1969/12/31 19:00:00");
  EXPECT_EQ(TimeHelper::ServerTimeDiff(), 0);
}

TEST_F(TimeHelperTest, NowDateIsLocalTime) {
  clock_.SetLocalOffsetSeconds(8 * 3600);
  clock_.AdvanceSeconds(90.5);
  // 90.5 seconds after midnight UTC is 00:01:30.5, and eight hours on that is 08:01:30.5; the half
  // second is added apart because the civil form is given in whole seconds.
  EXPECT_EQ(TimeHelper::NowDate(), DateTime::FromCivil(2026, 1, 1, 8, 1, 30).AddSeconds(0.5));
}

TEST_F(TimeHelperTest, StampsEqualUnixTimeWhileTheOffsetIsThatOfTheEpoch) {
  for (int32_t offset : {0, 8 * 3600, -5 * 3600}) {
    clock_.SetLocalOffsetSeconds(offset);
    // 1999 ms tells cutting from rounding: the stamp in seconds must go up by 1, not 2.
    clock_.SetUnixMillis(kNewYear2026 + 1999);
    EXPECT_EQ(TimeHelper::GetTimeStamp(), kNewYear2026 / 1000 + 1) << offset;
    EXPECT_EQ(TimeHelper::GetTimeStampMilliSecond(), kNewYear2026 + 1999) << offset;
  }
}

TEST_F(TimeHelperTest, StampsDifferFromUnixTimeByAChangeOfOffset) {
  SummerTimeClock summer;
  clock::SetWall(&summer);
  // Local now is two hours ahead of UTC, but the start it is counted from is only one hour ahead,
  // so the stamp is 3600 seconds more than Unix time.
  EXPECT_EQ(TimeHelper::GetTimeStamp(), kNewYear2026 / 1000 + 3600);
  EXPECT_EQ(TimeHelper::GetTimeStampMilliSecond(), kNewYear2026 + 3600 * 1000);
}

struct StampCase {
  double secondsAfterStart;
  int64_t seconds;
  int64_t millis;
};

TEST_F(TimeHelperTest, StampOfADateDropsTheFractionTowardsZero) {
  clock_.SetLocalOffsetSeconds(3 * 3600);
  const DateTime start = TimeHelper::StartTime();
  // The negative cases fix the direction: -1.5 gives -1 and -0.999 gives 0, where rounding down
  // would give -2 and -1. The stamp in milliseconds keeps the fraction, so 90.999 gives 90 and
  // 90999.
  for (const StampCase& c : {StampCase{0.0, 0, 0}, StampCase{90.999, 90, 90999}, StampCase{-1.5, -1, -1500},
                             StampCase{-0.999, 0, -999}, StampCase{86400.25, 86400, 86400250}}) {
    const DateTime date = start.AddSeconds(c.secondsAfterStart);
    EXPECT_EQ(TimeHelper::GetTimeStamp(date), c.seconds) << c.secondsAfterStart;
    EXPECT_EQ(TimeHelper::GetTimeStampMilliSecond(date), c.millis) << c.secondsAfterStart;
  }
}

TEST_F(TimeHelperTest, DatesFromStampsCountFromStartTime) {
  clock_.SetLocalOffsetSeconds(8 * 3600);
  EXPECT_EQ(TimeHelper::GetUnixDateTime(0).ToStoredText(), "1970/01/01 08:00:00");
  EXPECT_EQ(TimeHelper::GetUnixDateTime(kNewYear2026 / 1000).ToStoredText(), "2026/01/01 08:00:00");
  EXPECT_EQ(TimeHelper::GetMilliDateTime(1500), TimeHelper::StartTime().AddSeconds(1.5));
  // The same numbers serve first as seconds and then as milliseconds; -86400 covers a time before
  // the epoch.
  for (int64_t unix : {int64_t{0}, int64_t{1}, kNewYear2026 / 1000, int64_t{-86400}}) {
    EXPECT_EQ(TimeHelper::GetTimeStamp(TimeHelper::GetUnixDateTime(unix)), unix);
    EXPECT_EQ(TimeHelper::GetTimeStampMilliSecond(TimeHelper::GetMilliDateTime(unix)), unix);
  }
  // Exact only because the clock stands on a whole second, so the stamp in seconds has no fraction
  // to lose.
  EXPECT_EQ(TimeHelper::GetUnixDateTime(TimeHelper::GetTimeStamp()), TimeHelper::NowDate());
}

struct DayCase {
  const char* what;
  DateTime d1;
  DateTime d2;
  bool notSameDay;
};

TEST(TimeHelper, NotSameDay) {
  const DateTime base = DateTime::FromCivil(2026, 3, 14);
  // The calendar day decides, not the time between: two minutes across midnight are different
  // days, twelve hours within one day are not. The month counts too, so 14 March and 14 April
  // differ, and the order of the arguments does not matter.
  const DayCase cases[] = {
      {"23:59 and 00:01 of the next day", base.AddSeconds(23 * 3600 + 59 * 60), base.AddDays(1).AddSeconds(60), true},
      {"08:00 and 20:00 of one day", base.AddSeconds(8 * 3600), base.AddSeconds(20 * 3600), false},
      {"36 hours apart", base.AddSeconds(6 * 3600), base.AddSeconds(42 * 3600), true},
      {"36 hours apart, later first", base.AddSeconds(42 * 3600), base.AddSeconds(6 * 3600), true},
      {"the same instant", base, base, false},
      {"exactly one day apart", base.AddSeconds(3600), base.AddDays(1).AddSeconds(3600), true},
      {"same day of another month", DateTime::FromCivil(2026, 3, 14, 12), DateTime::FromCivil(2026, 4, 14, 12), true},
      {"across a month end", DateTime::FromCivil(2026, 1, 31, 23), DateTime::FromCivil(2026, 2, 1, 1), true},
  };
  for (const DayCase& c : cases) EXPECT_EQ(TimeHelper::NotSameDay(c.d1, c.d2), c.notSameDay) << c.what;
}

struct TextCase {
  int sec;
  bool hideHour;
  const char* text;
};

TEST(TimeHelper, SecondToTime) {
  // 3725 is 1 hour, 2 minutes and 5 seconds. The pairs 35999/36000, 599/600 and 9/10 sit where a
  // field gains its second digit; hours are padded to two digits but not cut to two, so 100 hours
  // keep all three.
  const TextCase cases[] = {
      {3725, false, "01:02:05"},
      {3725, true, "02:05"},
      {12 * 3600 + 34 * 60 + 56, false, "12:34:56"},
      {59, false, "00:00:59"},
      {0, false, "00:00:00"},
      {36000, false, "10:00:00"},
      {35999, false, "09:59:59"},
      {600, true, "10:00"},
      {599, true, "09:59"},
      {9, true, "00:09"},
      {10, true, "00:10"},
      {3 * 3600 + 125, true, "02:05"},  // hours left out, not folded into the minutes
      {100 * 3600 + 1, false, "100:00:01"},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(TimeHelper::SecondToTime(c.sec, c.hideHour), c.text) << c.sec << " " << c.hideHour;
}

struct RandomIdCase {
  int64_t stampMillis;
  // How many digits to take from the end of the stamp. The id is a number, so zeros that end up in
  // front are lost and it can have fewer digits than this: 000 becomes 0.
  int len;
  int64_t id;
};

TEST_F(TimeHelperTest, GetRandomIdReversesTheLastDigitsOfTheStamp) {
  const RandomIdCase cases[] = {
      {1767225600123, 4, 3210},  // last digits 0,1,2,3
      {1767225605670, 4, 765},   // last digits 5,6,7,0: the leading zero falls away
      {1767225600123, 1, 3},
      {1767225600123, -1, 3210065227671},  // negative: every digit
      {1767225600123, 13, 3210065227671},
      {1767225600123, 40, 3210065227671},  // longer than the stamp: every digit
      {1767225600000, 3, 0},
  };
  for (const RandomIdCase& c : cases) {
    clock_.SetUnixMillis(c.stampMillis);
    EXPECT_EQ(TimeHelper::GetRandomId(c.len), c.id) << c.stampMillis << " " << c.len;
  }
}

TEST_F(TimeHelperTest, GetRandomIdOfLengthZeroFailsWithALogLine) {
  LogCapture capture;
  EXPECT_EQ(TimeHelper::GetRandomId(0), std::nullopt);
  EXPECT_EQ(capture.Count("GetRandomId: length must be non-zero"), 1);
}

TEST_F(TimeHelperTest, GetRandomIdOfAClockBefore1970FailsWithALogLine) {
  clock_.SetUnixMillis(-1234);
  LogCapture capture;
  // The stamp is handled as text, so its last two characters "34" give 43. Taking all of it puts
  // the minus sign last, and "4321-" is not a number. Only that second call fails, hence one log
  // line.
  EXPECT_EQ(TimeHelper::GetRandomId(2), 43);
  EXPECT_EQ(TimeHelper::GetRandomId(-1), std::nullopt);
  EXPECT_EQ(capture.Count("GetRandomId: \"4321-\" from stamp -1234"), 1);
}

TEST_F(TimeHelperTest, UuidsOfOneMillisecondShareTheStampAndDifferInTheRandomPart) {
  clock_.SetUnixMillis(kNewYear2026 + 42);
  std::set<int64_t> seen;
  for (int i = 0; i < 50; ++i) {
    const int64_t uuid = TimeHelper::GetTimeStampUUID();
    // The id is the stamp times 1000 plus a random part from 0 to 999, so dividing by 1000 gives
    // the stamp back. Two ids from one millisecond can be equal, which is why the test asks only
    // for more than one distinct value.
    EXPECT_EQ(uuid / 1000, kNewYear2026 + 42);
    EXPECT_GE(uuid % 1000, 0);
    seen.insert(uuid);
  }
  // 50 draws from 1000 values: all equal only with odds of 1000^-49.
  EXPECT_GT(seen.size(), 1u);
}

}  // namespace
}  // namespace dg
