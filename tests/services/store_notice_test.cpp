// What the player is told about their save: every case the store names has its own
// sentence, and what the store found at open is told once.
#include "services/store_notice.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/game_test.h"

namespace dg {
namespace {

TEST(StoreNotice, EveryTroubleHasASentenceOfItsOwnAndASoundSaveNone) {
  EXPECT_EQ(store_notice::Sentence(StoreStatus::Sound), "");
  const StoreStatus troubles[] = {StoreStatus::StartedAfresh, StoreStatus::MovedToANewSave,   StoreStatus::NotKept,
                                  StoreStatus::ReadOnly,      StoreStatus::HeldByAnotherGame, StoreStatus::DeviceFull,
                                  StoreStatus::CannotWriteNow};
  std::set<std::string> said;
  for (StoreStatus s : troubles) {
    const std::string sentence = store_notice::Sentence(s);
    SCOPED_TRACE(sentence);
    EXPECT_TRUE(sentence.starts_with("Your ")) << "each speaks to the player";
    EXPECT_TRUE(said.insert(sentence).second) << "two troubles say the same";
  }
}

using StoreNoticeTest = testing::GameTest;

TEST_F(StoreNoticeTest, WhatTheStoreFoundAtOpenIsToldOnce) {
  hostServices.storeOpened = StoreStatus::ReadOnly;
  EXPECT_EQ(store_notice::Take(), store_notice::Sentence(StoreStatus::ReadOnly));
  EXPECT_EQ(store_notice::Take(), "") << "told once";
  EXPECT_EQ(hostServices.storeOpened, StoreStatus::Sound);
}

}  // namespace
}  // namespace dg
