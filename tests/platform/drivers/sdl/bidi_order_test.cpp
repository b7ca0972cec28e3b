// The order a line's pieces stand in on screen, by the bidirectional algorithm.
#include "platform/drivers/sdl/bidi_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dg::bidi {
namespace {

TEST(BidiOrder, LeftToRightLinesKeepTheirOrder) {
  EXPECT_EQ(VisualOrder({"Get to ", "$1000", " now"}), (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(VisualOrder({"第 ", "1", " 关"}), (std::vector<size_t>{0, 1, 2}));
  EXPECT_TRUE(VisualOrder({}).empty());
}

TEST(BidiOrder, AnArabicLineReadsFromTheRightAndItsNumbersAndLatinWordsFromTheLeft) {
  // "level 12": the Arabic word at the right, the number to its left.
  EXPECT_EQ(VisualOrder({"المستوى ", "12"}), (std::vector<size_t>{1, 0}));
  // Arabic, a Latin name, Arabic: the name stays one left-to-right piece in the middle.
  EXPECT_EQ(VisualOrder({"رصيد ", "PayPal", " الآن"}), (std::vector<size_t>{2, 1, 0}));
  // Two Latin pieces in an Arabic line keep their own order between them.
  EXPECT_EQ(VisualOrder({"اجمع ", "1000 ", "US$", " واسحبها"}), (std::vector<size_t>{3, 1, 2, 0}));
}

TEST(BidiOrder, ALatinLineWithAnArabicWordKeepsItsDirection) {
  EXPECT_EQ(VisualOrder({"Language: ", "العربية", " (ar)"}), (std::vector<size_t>{0, 1, 2}));
}

TEST(BidiOrder, TheLettersOfEachDirectionAreKnown) {
  EXPECT_TRUE(IsRightToLeft(U'ع'));
  EXPECT_FALSE(IsRightToLeft(U'a'));
  EXPECT_FALSE(IsRightToLeft(U'1'));
  EXPECT_TRUE(IsNeutral(U' '));
  EXPECT_TRUE(IsNeutral(U'!'));
  EXPECT_FALSE(IsNeutral(U'a'));
}

}  // namespace
}  // namespace dg::bidi
