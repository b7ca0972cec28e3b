/*
 * Makes short seeded runs of levels and checks them by their properties instead of against stored
 * boards: valid codes, a solution, no repeats under turning or mirroring, and a difficulty that
 * rises in bands. Boards are lists of sixteen codes, four rows of four, and the solver serves as
 * the independent judge of what the generator claims. The plot tests then draw a difficulty curve
 * to a PNG file and read its header back.
 */
#include "puzzle/level_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "levelgen/curve_plot.h"
#include "puzzle/path_rules.h"
#include "puzzle/path_solver.h"
#include "support/temp_folder.h"

namespace dg::levelgen {
namespace {

// A small run keeps the tests quick; the bands are short so that several are checked.
Options SmallRun(uint64_t seed) {
  // 24 layouts in bands of 6 make four bands. The tests below have the 24, the 6 and the place of
  // the rest, 5, written out, so they must change together with these values.
  Options o;
  o.seed = seed;
  o.count = 24;
  o.bandLength = 6;
  o.poolFactor = 3;
  return o;
}

TEST(LevelGenerator, TheSameSeedMakesTheSameLayouts) {
  std::vector<Layout> a = Generate(SmallRun(7)), b = Generate(SmallRun(7)), c = Generate(SmallRun(8));
  ASSERT_EQ(a.size(), 24u);
  ASSERT_EQ(b.size(), a.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].codes, b[i].codes) << "layout " << i;
  // One differing layout is enough, as two seeds may agree on some of them.
  bool differs = false;
  for (size_t i = 0; i < std::min(a.size(), c.size()); ++i) differs |= a[i].codes != c[i].codes;
  EXPECT_TRUE(differs) << "another seed gave the same run";
}

TEST(LevelGenerator, EveryLayoutIsAFairBoardNoneRepeated) {
  // One hand-made board to stay away from, in a turned form: the run must not hold it.
  const std::vector<int> handMade = {7, 6, 3, 7, 6, 5, 5, 7, 4, 1, 2, 6, 6, 5, 7, 7};
  Options o = SmallRun(3);
  o.avoid = {handMade};
  // Starts with the key of the hand-made board, so a generated board equal to it in any turned or
  // mirrored form fails the insert below, just as a repeat within the run does.
  std::set<std::vector<int>> keys = {CanonicalForm(handMade)};
  for (const Layout& layout : Generate(o)) {
    std::string name = LevelInfoText(layout.codes);
    ASSERT_EQ(layout.codes.size(), 16u) << name;
    for (int number = 1; number <= 4; ++number)
      EXPECT_EQ(std::count(layout.codes.begin(), layout.codes.end(), number), 1) << name << " number " << number;
    for (int code : layout.codes) EXPECT_TRUE(code >= 1 && code <= 7) << name;
    EXPECT_GE(std::count(layout.codes.begin(), layout.codes.end(), 6), 1) << name << " pays no diamond";
    SolveReport r = SolveLevel(path_rules::LayoutFromValues(layout.codes), 0);
    EXPECT_TRUE(r.solvable()) << name;
    // Stricter than solvable: a board whose solutions all go round the edge of a row passes the
    // check above and fails here.
    EXPECT_GT(r.solutionsWithoutWrap, 0) << name << " needs a row wrap";
    // Difficulty is cut off at zero, so a report of -0.4 bits is stored as 0.0.
    EXPECT_DOUBLE_EQ(layout.difficulty, std::max(0.0, r.difficultyBits())) << name;
    EXPECT_TRUE(keys.insert(CanonicalForm(layout.codes)).second) << name << " repeats a board, turned or mirrored";
  }
}

TEST(LevelGenerator, DifficultyRisesInBandsEachEndingWithARest) {
  Options o = SmallRun(5);
  std::vector<Layout> run = Generate(o);
  ASSERT_EQ(run.size(), 24u);
  // Zero suits the first band because difficulties are not negative.
  double previousHardest = 0;
  for (size_t band = 0; band * 6 < run.size(); ++band) {
    auto begin = run.begin() + static_cast<long>(band * 6);
    // The first five levels of a band rise; the sixth is the rest and may be no harder than the
    // easiest of the five.
    std::vector<Layout> hard(begin, begin + 5);
    const Layout& rest = *(begin + 5);
    for (size_t k = 1; k < hard.size(); ++k)
      EXPECT_LE(hard[k - 1].difficulty, hard[k].difficulty) << "band " << band << " level " << k;
    EXPECT_GE(hard.front().difficulty, previousHardest) << "band " << band << " starts below the band before";
    EXPECT_LE(rest.difficulty, hard.front().difficulty) << "band " << band << " ends without a rest";
    previousHardest = hard.back().difficulty;
  }
  // The last level of the run is a rest, so the one before it, index 22, is the hardest of the
  // final band.
  EXPECT_GT(run[run.size() - 2].difficulty, run[0].difficulty) << "the run does not get harder";
}

// Levels made after kept ones go on up the curve: every level but the rests is at least as
// hard as the floor, and the bands still rise and rest.
TEST(LevelGenerator, AFloorStartsTheBandsWhereTheKeptLevelsEnded) {
  Options o = SmallRun(11);
  const double easiestHard = Generate(o)[0].difficulty;
  o.floor = 3.0;
  // If the run began above 3.0 without help, the checks below would pass even with the floor
  // ignored.
  ASSERT_GT(o.floor, easiestHard) << "the floor must lie above where the run starts without one";
  std::vector<Layout> run = Generate(o);
  ASSERT_EQ(run.size(), 24u);
  for (size_t i = 0; i < run.size(); ++i) {
    if (i % 6 == 5) continue;  // the rest at the end of each band
    EXPECT_GE(run[i].difficulty, o.floor) << "level " << i << " " << LevelInfoText(run[i].codes);
  }
  // Compares the start of a band with the last hard level before it, stepping over the rest: for
  // band 1, run[6] against run[4].
  for (size_t band = 1; band * 6 < run.size(); ++band)
    EXPECT_GE(run[band * 6].difficulty, run[band * 6 - 2].difficulty) << "band " << band;
}

TEST(LevelGenerator, TurnedAndMirroredBoardsShareOneKey) {
  const std::vector<int> board = {1, 2, 3, 4, 5, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
  const std::vector<int> mirrored = {4, 3, 2, 1, 7, 7, 6, 5, 7, 7, 7, 7, 7, 7, 7, 7};
  const std::vector<int> upsideDown = {7, 7, 7, 7, 7, 7, 7, 7, 5, 6, 7, 7, 1, 2, 3, 4};
  const std::vector<int> turned = {7, 7, 5, 1, 7, 7, 6, 2, 7, 7, 7, 3, 7, 7, 7, 4};  // a quarter turn clockwise
  // Swaps the 5 and the 6, which no turn or mirroring can undo, so the key must differ.
  const std::vector<int> other = {1, 2, 3, 4, 6, 5, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
  for (const auto& form : {mirrored, upsideDown, turned})
    EXPECT_EQ(CanonicalForm(form), CanonicalForm(board)) << LevelInfoText(form);
  EXPECT_NE(CanonicalForm(other), CanonicalForm(board));
  EXPECT_EQ(LevelInfoText(board), "1-2-3-4-5-6-7-7-7-7-7-7-7-7-7-7");
}

// The real plot, by gnuplot: a PNG of the size asked for, compressed (a few kilobytes for
// hundreds of levels, where raw pixels would take a megabyte).
TEST(CurvePlot, DrawsAPngWithLabelledAxes) {
  const std::string folder = dg::testing::MakeFreshFolder("dg-curve");
  ASSERT_FALSE(folder.empty());
  const std::string path = folder + "/it's a curve.png";  // a quote in the path too
  std::vector<double> curve;
  // A sawtooth from 1.0 to 7.3 that starts again every ten levels.
  for (int i = 0; i < 300; ++i) curve.push_back(1.0 + (i % 10) * 0.7);
  std::string error;
  ASSERT_TRUE(WriteCurvePng(curve, path, &error)) << error;
  std::ifstream in(path, std::ios::binary);
  std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The bytes are already in memory, so the folder can go before the checks that may end the test.
  std::filesystem::remove_all(folder);
  // A PNG has 8 bytes of signature, then a chunk's length and type of 4 bytes each, then width and
  // height of 4 each: 24 bytes, which makes the reads at 16 and 20 valid.
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // PNG stores numbers with the high byte first. The casts matter where char is signed: 1000 is
  // 0x03E8, and 0xE8 would otherwise widen to a negative number.
  auto big32 = [&](size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(big32(16), 1000);  // width
  EXPECT_EQ(big32(20), 420);   // height
  EXPECT_LT(png.size(), 100u * 1024u);
  // The labels are looked for in the gnuplot program, since the PNG holds them as pixels.
  const std::string program = CurvePlotProgram(curve, path);
  EXPECT_NE(program.find("set xlabel 'Level'"), std::string::npos);
  EXPECT_NE(program.find("set ylabel \"Difficulty"), std::string::npos);
}

// Failure is returned, not thrown, and the message has to name the path so that the user can tell
// which file it was.
TEST(CurvePlot, ReportsAFileItCannotWrite) {
  std::string error;
  EXPECT_FALSE(WriteCurvePng({1.0, 2.0}, "/nonexistent-folder/curve.png", &error));
  EXPECT_NE(error.find("/nonexistent-folder/curve.png"), std::string::npos);
}

}  // namespace
}  // namespace dg::levelgen
