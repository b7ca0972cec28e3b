// What brings a player back, over the save: the stars of each level (the best kept), the
// daily puzzle's days, streaks and owed diamonds under the offline earnings' clock rules,
// and the statistics counted where they happen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/drivers/store/key_value_store.h"
#include "services/daily_puzzle.h"
#include "services/level_progress.h"
#include "services/level_stars.h"
#include "services/owed_rewards.h"
#include "services/play_statistics.h"
#include "services/player_service.h"
#include "services/stored_keys.h"
#include "support/game_test.h"

namespace dg {
namespace {

using ReturnPlayTest = testing::GameTest;

TEST(LevelStars, AHintAndBackingUpMoreThanAFewStepsEachCostAStar) {
  struct Case {
    bool hint;
    int backSteps;
    int stars;
  } cases[] = {{false, 0, 3},
               {false, level_stars::kFreeBackSteps, 3},
               {false, level_stars::kFreeBackSteps + 1, 2},
               {true, 0, 2},
               {true, 40, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(level_stars::StarsForFinish(c.hint, c.backSteps), c.stars)
        << (c.hint ? "hint, " : "no hint, ") << c.backSteps << " steps back";
}

TEST_F(ReturnPlayTest, TheBestStarsAreKeptAndADamagedValueShowsNone) {
  EXPECT_EQ(level_stars::BestStars(4), 0) << "not finished yet";
  EXPECT_EQ(level_stars::KeepBest(4, 2), 2);
  EXPECT_EQ(level_stars::KeepBest(4, 1), 2) << "a worse replay keeps the best";
  EXPECT_EQ(store().GetInt("LevelStars4"), 2);
  EXPECT_EQ(level_stars::KeepBest(4, 3), 3) << "a better replay raises them";
  EXPECT_EQ(store().GetInt("LevelStars4"), 3);
  // A damaged save: values outside 1-3 count as none, and a finish writes a good one.
  store().SetInt("LevelStars5", 9);
  store().SetInt("LevelStars6", -2);
  store().SetInt("LevelStars7", 1);
  EXPECT_EQ(level_stars::BestStars(5), 0);
  EXPECT_EQ(level_stars::TotalStars(10), 3 + 1);
  EXPECT_EQ(level_stars::KeepBest(5, 2), 2);
  EXPECT_EQ(level_stars::TotalStars(10), 3 + 2 + 1);
  // A stored level of two billion (a damaged save) counts the levels anyone can have played,
  // rather than reading the store two billion times when the statistics open.
  store().SetInt("curlevel", 2000000000);
  EXPECT_EQ(play_statistics::Read(DateTime::UtcNow()).stars, 3 + 2 + 1);
}

TEST_F(ReturnPlayTest, AFinishedLevelKeepsItsStarsWithTheLevelAndASkipEarnsNone) {
  store().SetInt("curlevel", 3);
  level_progress::FinishLevel(PlayerService::Instance(), false, 2);
  EXPECT_EQ(store().GetInt("curlevel"), 4);
  EXPECT_EQ(store().GetInt("LevelStars3"), 2);
  EXPECT_EQ(store().GetInt("LevelsFinished"), 1);
  level_progress::FinishLevel(PlayerService::Instance(), false, 0);  // skipped
  EXPECT_EQ(store().GetInt("curlevel"), 5);
  EXPECT_FALSE(store().HasKey("LevelStars4"));
  EXPECT_EQ(store().GetInt("LevelsFinished"), 1) << "a skip is no finish";
  EXPECT_EQ(level_progress::FinishReplay(*PlayerService::Instance(), 3, 3), 3);
  EXPECT_EQ(store().GetInt("curlevel"), 5) << "a replay moves no progress";
  EXPECT_EQ(store().GetInt("LevelStars3"), 3);
  EXPECT_EQ(store().GetInt("LevelsFinished"), 2);
}

// Days one after another, as the player finishes the daily puzzle on them.
TEST_F(ReturnPlayTest, TheStreakGoesOnDayAfterDayAndStartsAgainAfterAMissedDay) {
  struct Finish {
    int day;
    int paid;
    int streak;
    int best;
  } finishes[] = {
      {100, 10, 1, 1}, {101, 10, 2, 2}, {101, 0, 2, 2},  // the same day again pays nothing
      {102, 10, 3, 3}, {104, 10, 1, 3},                  // day 103 missed
      {103, 0, 1, 3},                                    // the clock set back a day: nothing, streak kept
      {105, 10, 2, 3},
  };
  int diamonds = 0;
  for (const Finish& f : finishes) {
    SCOPED_TRACE("day " + std::to_string(f.day));
    EXPECT_EQ(daily_puzzle::FinishDay(f.day), f.paid);
    diamonds += owed_rewards::PayDailyDiamonds();
    EXPECT_EQ(store().GetInt("DailyStreak"), f.streak);
    EXPECT_EQ(daily_puzzle::BestStreak(), f.best);
    EXPECT_TRUE(daily_puzzle::DoneOn(f.day));
  }
  EXPECT_EQ(diamonds, 50) << "five days paid, once each";
  EXPECT_EQ(PlayerService::Instance()->DiamondNum(), 50);
  EXPECT_EQ(store().GetInt("DailyLastDay"), 105);
}

TEST_F(ReturnPlayTest, TheStreakShownIsGoneOnceADayIsMissed) {
  EXPECT_EQ(daily_puzzle::CurrentStreak(50), 0) << "never played";
  EXPECT_FALSE(daily_puzzle::DoneOn(50));
  daily_puzzle::FinishDay(50);
  daily_puzzle::FinishDay(51);
  EXPECT_EQ(daily_puzzle::CurrentStreak(51), 2);
  EXPECT_EQ(daily_puzzle::CurrentStreak(52), 2) << "still alive the next day";
  EXPECT_FALSE(daily_puzzle::DoneOn(52));
  EXPECT_EQ(daily_puzzle::CurrentStreak(53), 0) << "a day missed";
  EXPECT_EQ(daily_puzzle::CurrentStreak(40), 2) << "a clock set back loses nothing";
  EXPECT_TRUE(daily_puzzle::DoneOn(40)) << "and pays nothing";
  // A damaged save: a negative day or streak counts as none.
  store().SetInt("DailyLastDay", -3);
  store().SetInt("DailyStreak", -8);
  EXPECT_EQ(daily_puzzle::CurrentStreak(53), 0);
  EXPECT_FALSE(daily_puzzle::DoneOn(53));
  EXPECT_EQ(daily_puzzle::FinishDay(53), 10);
  EXPECT_EQ(store().GetInt("DailyStreak"), 1);
}

// A kill between the daily puzzle's finish and its banner: the next start pays the owed
// diamonds onto the balance, once.
TEST_F(ReturnPlayTest, OwedDailyDiamondsArePaidAtTheNextStartOnce) {
  store().SetInt("diamond", 5);
  ASSERT_EQ(daily_puzzle::FinishDay(7), 10);
  EXPECT_EQ(store().GetInt("OwedDailyDiamonds"), 10);
  EXPECT_EQ(store().GetInt("diamond"), 5) << "not paid before the banner";
  owed_rewards::PayOwedAtStart();
  EXPECT_EQ(store().GetInt("diamond"), 15);
  EXPECT_FALSE(store().HasKey("OwedDailyDiamonds"));
  owed_rewards::PayOwedAtStart();
  EXPECT_EQ(owed_rewards::PayDailyDiamonds(), 0);
  EXPECT_EQ(store().GetInt("diamond"), 15);
  EXPECT_EQ(store().GetInt("DiamondsEarned"), 10);
}

TEST_F(ReturnPlayTest, StatisticsCountEarningsNotSpendingAndTheTimeInSteps) {
  PlayerService& wallet = *PlayerService::Instance();
  wallet.AddDiamonds(12);
  wallet.AddDiamonds(-30);  // spent
  wallet.AddDiamonds(3);
  play_statistics::CountVideoWatched();
  play_statistics::CountVideoWatched();
  play_statistics::CountDiamondsEarned(-100);  // a take-back larger than the count
  play_statistics::CountDiamondsEarned(15);
  play_statistics::Figures f = play_statistics::Read(DateTime::UtcNow());
  EXPECT_EQ(f.diamondsEarned, 15) << "never below 0";
  EXPECT_EQ(f.videosWatched, 2);
  // Time: stored once a step has run; what has not been stored yet still shows.
  play_statistics::AddTimePlayed(play_statistics::kTimeStepSeconds - 1);
  EXPECT_FALSE(store().HasKey("TimePlayed"));
  EXPECT_DOUBLE_EQ(play_statistics::Read(DateTime::UtcNow()).secondsPlayed, play_statistics::kTimeStepSeconds - 1);
  play_statistics::AddTimePlayed(2);
  EXPECT_FLOAT_EQ(store().GetFloat("TimePlayed"), static_cast<float>(play_statistics::kTimeStepSeconds + 1));
  play_statistics::AddTimePlayed(0.5);
  play_statistics::StoreTimePlayed();
  EXPECT_FLOAT_EQ(store().GetFloat("TimePlayed"), static_cast<float>(play_statistics::kTimeStepSeconds + 1.5));
  // A damaged save reads as none.
  store().SetInt("VideosWatched", -4);
  store().SetFloat("TimePlayed", -1.0f);
  f = play_statistics::Read(DateTime::UtcNow());
  EXPECT_EQ(f.videosWatched, 0);
  EXPECT_EQ(f.secondsPlayed, 0);
}

}  // namespace
}  // namespace dg
