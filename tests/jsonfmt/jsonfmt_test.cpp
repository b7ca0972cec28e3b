// The asset formatter: its one style, and the check that names unformatted files.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "jsonfmt/json_format.h"
#include "support/temp_folder.h"

namespace dg::jsonfmt {
namespace {

// A text that does not parse fails the test with the parser's message but does not stop it, since
// EXPECT_TRUE only records; Format then runs on whatever Parse left in the value.
std::string FormatText(std::string_view text) {
  // The ordered type keeps members as the text lists them. The plain json type sorts by name,
  // which would put "active" before "name" in the first test.
  nlohmann::ordered_json value;
  std::string error;
  EXPECT_TRUE(Parse(text, value, error)) << error;
  return Format(value);
}

TEST(JsonFormat, KeepsKeyOrderAndPutsWhatFitsOnOneLine) {
  // The line break inside the raw string is part of the input, so it does not match the expected
  // layout to begin with.
  const std::string in = R"({"name": "Row", "active": false, "rect": {"size": [440, 480], "anchor": "center"},
    "components": [{"type": "Image", "color": "#FFF8EC"}, {"type": "Button"}], "children": []})";
  EXPECT_EQ(FormatText(in),
            "{\n"
            "  \"name\": \"Row\",\n"
            "  \"active\": false,\n"
            "  \"rect\": {\"size\": [440, 480], \"anchor\": \"center\"},\n"
            "  \"components\": [{\"type\": \"Image\", \"color\": \"#FFF8EC\"}, {\"type\": \"Button\"}],\n"
            "  \"children\": []\n"
            "}\n");
  EXPECT_EQ(FormatText("[]"), "[]\n");
  EXPECT_EQ(FormatText("{}"), "{}\n");
  // These 8 characters would easily fit on one line, so it is not the width that opens this
  // object.
  EXPECT_EQ(FormatText(R"({"a": 1})"), "{\n  \"a\": 1\n}\n") << "the outermost container always opens";
}

// A line may use the whole width, comma included; one character more opens the container,
// and each level below decides again.
TEST(JsonFormat, OpensAContainerOnlyWhenItsLineWouldPassTheWidth) {
  // "  \"k\": " is 7 characters, the brackets and quotes of ["…"] 4 more.
  const std::string fits(kLineWidth - 7 - 4, 'x');
  // The line comes to exactly kLineWidth: 7 for the indent and key, 4 for brackets and quotes, and
  // kLineWidth - 11 for the text. In the second case the comma makes it kLineWidth + 1, so the
  // array opens.
  EXPECT_EQ(FormatText(R"({"k": [")" + fits + R"("]})"), "{\n  \"k\": [\"" + fits + "\"]\n}\n");
  // With a member after it, the comma takes one character too many.
  EXPECT_EQ(FormatText(R"({"k": [")" + fits + R"("], "z": 0})"),
            "{\n  \"k\": [\n    \"" + fits + "\"\n  ],\n  \"z\": 0\n}\n");
  // This string alone fills the width and has no place to break, so its line runs over. It forces
  // "k" open, while its neighbour "inner" is measured by itself and stays on one line.
  const std::string wide(kLineWidth, 'y');
  EXPECT_EQ(FormatText(R"({"k": {"inner": {"a": 1, "b": [1, 2]}, "long": ")" + wide + R"("}})"),
            "{\n"
            "  \"k\": {\n"
            "    \"inner\": {\"a\": 1, \"b\": [1, 2]},\n"
            "    \"long\": \"" +
                wide +
                "\"\n"
                "  }\n"
                "}\n");
}

// The style depends on the values alone: any layout of the same data gives the same
// text, and that text formats to itself.
TEST(JsonFormat, EveryLayoutOfTheSameDataFormatsAlikeAndFormattingTwiceChangesNothing) {
  const std::string spread = "{\n \"name\": \"A\",\n \"pos\": [\n  0,\n  -48\n ],\n \"f\": 0.65,\n \"n\": null\n}\n";
  const std::string packed = R"({"name":"A","pos":[0,-48],"f":0.65,"n":null})";
  const std::string once = FormatText(spread);
  EXPECT_EQ(FormatText(packed), once);
  EXPECT_EQ(FormatText(once), once);
  EXPECT_EQ(once, "{\n  \"name\": \"A\",\n  \"pos\": [0, -48],\n  \"f\": 0.65,\n  \"n\": null\n}\n");
}

TEST(JsonFormat, KeepsUtf8AndCountsItsCharactersNotItsBytes) {
  EXPECT_EQ(FormatText(R"({"t": "\u4f60\u597d \"x\"\n"})"), "{\n  \"t\": \"你好 \\\"x\\\"\\n\"\n}\n");
  // Three bytes a character: by bytes this would not fit, by characters it does.
  std::string text;
  // As many characters as the exact fit in the width test, but three times the bytes.
  for (size_t i = 0; i < kLineWidth - 7 - 4; ++i) text += "你";
  EXPECT_EQ(FormatText(R"({"k": [")" + text + R"("]})"), "{\n  \"k\": [\"" + text + "\"]\n}\n");
}

TEST(JsonFormat, RefusesCommentsAndBrokenJson) {
  nlohmann::ordered_json value;
  std::string error;
  // In turn: a comment, a trailing comma, a value cut off, and no text at all.
  for (const char* bad : {"{\"a\": 1 // note\n}", "{\"a\": 1,}", "{\"a\": ", ""}) {
    // Without this, the message of the previous input could satisfy the check below.
    error.clear();
    EXPECT_FALSE(Parse(bad, value, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

// Each test gets a new fixture, and so its own folder and an empty report.
class JsonFormatFiles : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) { return folder.path() + "/" + name; }
  // An ofstream makes no folders, so the parents come first. The unnamed stream closes at the end
  // of its statement, which puts the whole text in the file before Run reads it.
  void Put(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(PathOf(name)).parent_path());
    std::ofstream(PathOf(name), std::ios::binary) << text;
  }
  // A file that cannot be opened reads as empty text, so a comparison with real content also shows
  // that the file is still there.
  std::string Get(const std::string& name) {
    std::ifstream in(PathOf(name), std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    return buf.str();
  }
  testing::TempFolder folder{"dg-jsonfmt"};
  std::ostringstream report;
};

TEST_F(JsonFormatFiles, TheCheckNamesEachUnformattedAssetAndTouchesNothing) {
  const std::string good = "{\n  \"a\": 1\n}\n";
  Put("Prefabs/Good.json", good);
  Put("Prefabs/Panel/Bad.json", "{\"a\":1}");
  Put("Scenes/0.json", "{\n \"roots\": []\n}\n");
  Put("Art/notes.txt", "not json");
  EXPECT_EQ(jsonfmt::Run({folder.path()}, Mode::Check, report), 1);
  // Comparing the whole report also fixes the order of the two lines and shows that neither
  // Good.json nor the text file is mentioned.
  EXPECT_EQ(report.str(),
            PathOf("Prefabs/Panel/Bad.json") + ": not formatted\n" + PathOf("Scenes/0.json") + ": not formatted\n");
  EXPECT_EQ(Get("Prefabs/Panel/Bad.json"), "{\"a\":1}");

  // The stream is shared by all the runs of a test, so old lines would otherwise stay in front of
  // the new ones.
  report.str("");
  // Having files to rewrite is no failure: the result is 0 here, where the check gave 1 for the
  // same folder.
  EXPECT_EQ(jsonfmt::Run({folder.path()}, Mode::Rewrite, report), 0);
  EXPECT_EQ(Get("Prefabs/Panel/Bad.json"), good);
  EXPECT_EQ(Get("Scenes/0.json"), "{\n  \"roots\": []\n}\n");
  EXPECT_EQ(Get("Prefabs/Good.json"), good);
  EXPECT_EQ(Get("Art/notes.txt"), "not json");

  report.str("");
  // Good.json is reached twice, through the folder and by its own path, and still gives no
  // complaint.
  EXPECT_EQ(jsonfmt::Run({folder.path(), PathOf("Prefabs/Good.json")}, Mode::Check, report), 0);
  EXPECT_EQ(report.str(), "");
}

TEST_F(JsonFormatFiles, BrokenFilesAndMissingPathsAreNamedAndLeftAsTheyAre) {
  Put("Broken.json", "{\"a\": 1 // note\n}");
  for (Mode mode : {Mode::Check, Mode::Rewrite}) {
    report.str("");
    // Both problems go into one call, so the report must name the second even after meeting the
    // first. The result is 2 in either mode, apart from the 1 for files that are merely
    // unformatted.
    EXPECT_EQ(jsonfmt::Run({folder.path(), PathOf("Missing")}, mode, report), 2);
    EXPECT_NE(report.str().find(PathOf("Broken.json") + ": not valid JSON"), std::string::npos) << report.str();
    EXPECT_NE(report.str().find(PathOf("Missing") + ": no such file or folder"), std::string::npos) << report.str();
    // Rewriting would have lost the note, so a file that cannot be parsed must keep its bytes in
    // Rewrite mode too.
    EXPECT_EQ(Get("Broken.json"), "{\"a\": 1 // note\n}");
  }
}

}  // namespace
}  // namespace dg::jsonfmt
