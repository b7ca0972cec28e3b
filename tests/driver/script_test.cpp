// The script language: words, quotes, comments, durations and the errors of bad lines.
#include <gtest/gtest.h>

#include "diamondgrove/args.h"
#include "diamondgrove/script.h"

namespace dg {
namespace {

// Checks the text side of the driver without a World or a Driver: splitting a line into words,
// reading durations, parsing scripts into actions, writing actions back as lines, and reading the
// program's command line. SplitScriptLine yields the words of one line, and ParseScript turns a
// whole text into a Script or an error that names the file and line. FormatScriptAction goes the
// other way, and its test closes the circle by parsing what it wrote. The tests are largely tables
// of inputs with the value or the piece of error message expected, so a new rule usually means a
// new row.
struct SplitCase {
  const char* line;
  std::vector<std::string> words;
};

TEST(ScriptSplit, QuotesEscapesAndComments) {
  // A # starts a comment only outside quotes. Empty quotes still make a word, which is how a
  // script asks for empty text, while an empty line or a lone comment gives no words and still
  // succeeds. The carriage return of a Windows line ending is dropped rather than kept as part of
  // the last word.
  const SplitCase cases[] = {
      {"press Start", {"press", "Start"}},
      {"  press   \"Menu/Level Select\"  ", {"press", "Menu/Level Select"}},
      {R"(type Email "say \"hi\"")", {"type", "Email", "say \"hi\""}},
      {R"(expect text A "back\\slash")", {"expect", "text", "A", "back\\slash"}},
      {"wait 2 # two seconds", {"wait", "2"}},
      {"# only a comment", {}},
      {R"(expect text A "#1 in quotes")", {"expect", "text", "A", "#1 in quotes"}},
      {R"(expect text A "")", {"expect", "text", "A", ""}},
      {"press A\r", {"press", "A"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words;
    std::string error;
    ASSERT_TRUE(SplitScriptLine(c.line, words, &error)) << c.line;
    EXPECT_EQ(words, c.words) << c.line;
  }
  std::vector<std::string> words;
  std::string error;
  // An open quote is an error; the rest of the line is not taken as the text.
  EXPECT_FALSE(SplitScriptLine(R"(type Email "never closed)", words, &error));
  EXPECT_NE(error.find("not closed"), std::string::npos);
}

TEST(ScriptDuration, Units) {
  // Parts add up: "+1h30m" is 3600 + 1800 = 5400 s, the same as "+1.5h", and "+1d2h" is 86400 +
  // 7200 = 93600 s.
  const std::pair<const char*, double> good[] = {{"+30s", 30},     {"+25h", 90000},  {"+8d", 691200},
                                                 {"+1d2h", 93600}, {"+1h30m", 5400}, {"+1.5h", 5400}};
  for (auto& [text, seconds] : good) {
    // No row expects -1, so a call that returned true without setting the value would be noticed.
    double s = -1;
    EXPECT_TRUE(ParseDuration(text, s)) << text;
    EXPECT_DOUBLE_EQ(s, seconds) << text;
  }
  // The plus sign is required, every number needs a unit directly after it, and a unit needs a
  // number. "+1d2" therefore fails on its last part although the first is well formed.
  for (const char* bad : {"30s", "+", "+5", "+5x", "+d", "+1d2", "-3h", "+1 h"}) {
    double s = 0;
    EXPECT_FALSE(ParseDuration(bad, s)) << bad;
  }
}

TEST(ScriptParse, EveryActionReadsItsArguments) {
  const char* text =
      "press \"Menu/Level Select\"\n"
      "drag Grid1 Grid2 Grid6\n"
      "type Email \"李@例.com\"\n"
      "wait 2.5\n"
      "frames 3\n"
      "clock +1d2h\n"
      "ads fill off\n"
      "ads watch\n"
      "ads skip\n"
      "shot main\n"
      "expect text UPBG/DiamondShow/Diamond \"0\"\n"
      "expect active /Canvas/Main true\n"
      "expect interactable Start false\n"
      "expect number Paypal 1 2.5\n"
      "expect storenum diamond 10 20\n"
      "expect store level \"3\"\n"
      "expect state GameState\n"
      "expect log \"登录\"\n";
  Script s;
  std::string error;
  ASSERT_TRUE(ParseScript(text, "t.dgs", s, &error)) << error;
  ASSERT_EQ(s.actions.size(), 18u);
  using K = ScriptAction::Kind;
  EXPECT_EQ(s.actions[0].kind, K::Press);
  EXPECT_EQ(s.actions[0].paths, std::vector<std::string>{"Menu/Level Select"});
  EXPECT_EQ(s.actions[1].paths.size(), 3u);
  // Which field holds an argument depends on the kind: typed text, shot names and state names go
  // to text, while seconds go to number, with a clock duration already added up to 93600.
  EXPECT_EQ(s.actions[2].text, "李@例.com");
  EXPECT_DOUBLE_EQ(s.actions[3].number, 2.5);
  EXPECT_DOUBLE_EQ(s.actions[5].number, 93600);
  EXPECT_EQ(s.actions[6].kind, K::AdsFill);
  // flag carries on or off for ads, and true or false for the active and interactable checks.
  EXPECT_FALSE(s.actions[6].flag);
  EXPECT_EQ(s.actions[9].text, "main");
  EXPECT_TRUE(s.actions[11].flag);
  EXPECT_FALSE(s.actions[12].flag);
  EXPECT_DOUBLE_EQ(s.actions[13].max, 2.5);
  // The key of a store check is kept in paths, although it names a stored value and not an object
  // in the scene.
  EXPECT_EQ(s.actions[15].paths[0], "level");
  EXPECT_EQ(s.actions[16].text, "GameState");
  EXPECT_EQ(s.actions[17].line, 18);
}

TEST(ScriptParse, BadLinesNameTheLineAndWhatWasExpected) {
  // These mistakes are found while parsing, before any action runs. That includes a range with its
  // bounds reversed, a state name outside the known three and a key name in the wrong case. A shot
  // takes a plain file name, so anything with a slash is refused.
  const std::pair<const char*, const char*> cases[] = {
      {"jump A", "unknown action \"jump\""},
      {"press", "press needs one PATH"},
      {"press A B", "press needs one PATH"},
      {"drag A", "two or more"},
      {"type A", "PATH and \"TEXT\""},
      {"wait -1", "wait needs SECONDS"},
      {"wait soon", "wait needs SECONDS"},
      {"frames 1.5", "whole number"},
      {"clock 30s", "+DURATION"},
      {"ads fill maybe", "ads needs"},
      {"shot ../escape", "plain file name"},
      {"shot a/b", "plain file name"},
      {"expect colour A red", "unknown check"},
      {"expect active A yes", "true or false"},
      {"expect number A 5 1", "MIN is above MAX"},
      {"expect state Playing", "MenuState, GameState or MidfieldState"},
      {"type A \"open", "not closed"},
      {"pointer sideways 1 2", "pointer needs down, move or up"},
      {"pointer down 1", "pointer needs"},
      {"scroll 1 2 3", "scroll needs"},
      {"enter now", "enter takes nothing"},
      {"key", "key needs one of Escape"},
      {"key escape", "key needs one of Escape"},  // names are written as the table says
      {"key Tab Tab", "key needs one of Escape"},
      {"seed 5", "belongs before the first action"},
      {"clock @1766577600", "belongs before the first action"},
  };
  for (auto& [line, message] : cases) {
    Script s;
    std::string error;
    std::string text = std::string("# first line\nframes 1\n") + line + "\n";
    EXPECT_FALSE(ParseScript(text, "bad.dgs", s, &error)) << line;
    EXPECT_NE(error.find("bad.dgs:3:"), std::string::npos) << error;
    EXPECT_NE(error.find(message), std::string::npos) << line << " → " << error;
  }
}

TEST(ScriptParse, TheFirstLinesSayWhereTheRunStarts) {
  Script s;
  std::string error;
  ASSERT_TRUE(ParseScript("# a recording\nclock @1766577600.25\nseed 4294967295\npress A\n", "r.dgs", s, &error))
      << error;
  // The start is written in seconds and stored in milliseconds, so 1766577600.25 becomes
  // 1766577600250. The seed is the largest 32-bit unsigned value; one more is refused below.
  // Neither line counts as an action, which leaves only the press.
  EXPECT_EQ(s.startUnixMillis, 1766577600250);
  EXPECT_EQ(s.seed, 4294967295u);
  EXPECT_EQ(s.actions.size(), 1u);
  // The same Script is used again on purpose: the start time and seed of the earlier parse must be
  // cleared, not carried over into a script that gives neither.
  ASSERT_TRUE(ParseScript("press A\n", "plain.dgs", s, &error));
  EXPECT_FALSE(s.startUnixMillis) << "a script that does not say starts from now";
  EXPECT_FALSE(s.seed);
  for (const char* bad : {"seed -1\n", "seed 4294967296\n", "seed 1.5\n", "clock @soon\n", "clock @-5\n"})
    EXPECT_FALSE(ParseScript(bad, "bad.dgs", s, &error)) << bad;
}

// A recording writes each action with FormatScriptAction: what it writes must read back as
// the same action, whatever the paths and texts hold.
TEST(ScriptFormat, EveryActionWritesALineThatReadsBackAsItself) {
  // The rows hold what is easiest to lose when writing a line: blanks inside paths, escaped quotes
  // and backslashes, a # inside quotes, empty text, negative and fractional numbers, and key names
  // with a modifier.
  const char* lines[] = {
      "press \"Menu/Level Select\"",
      "drag Grid1 \"Scroll View/Grid 2\" Grid6",
      "type Email \"李@例.com\"",
      "type Email \"a \\\"quote\\\" and a \\\\ and # hash\"",
      "type Email \"\"",
      "wait 2.5",
      "frames 3",
      "clock +1d2h",
      "clock +0.5s",
      "scene 1",
      "ads fill on",
      "ads watch",
      "ads skip",
      "pointer down 270 700.5",
      "pointer move -3.25 0",
      "pointer up 1 2",
      "scroll 10 20 0 -1.5",
      "enter",
      "key Escape",
      "key Shift+Tab",
      "key PadA",
      "shot main",
      "expect text A \"x y\"",
      "expect active A true",
      "expect interactable A false",
      "expect number A 1 2.5",
      "expect storenum diamond 10 20",
      "expect store level \"3\"",
      "expect state GameState",
      "expect log \"登录 ok\"",
  };
  for (const char* line : lines) {
    Script first, second;
    std::string error;
    ASSERT_TRUE(ParseScript(line, "a.dgs", first, &error)) << error;
    ASSERT_EQ(first.actions.size(), 1u) << line;
    const ScriptAction& a = first.actions[0];
    // The written line is not compared with the one it came from, so it may be spelled
    // differently, for instance in its quotes or in how a duration is split. Only the fields after
    // the second parse have to agree.
    std::string written = FormatScriptAction(a);
    ASSERT_TRUE(ParseScript(written, "b.dgs", second, &error)) << line << " → " << written << ": " << error;
    ASSERT_EQ(second.actions.size(), 1u) << written;
    const ScriptAction& b = second.actions[0];
    // Every field is compared for each kind, including those the kind does not use, so both parses
    // must leave the unused ones with equal values.
    EXPECT_EQ(b.kind, a.kind) << written;
    EXPECT_EQ(b.paths, a.paths) << written;
    EXPECT_EQ(b.text, a.text) << written;
    EXPECT_DOUBLE_EQ(b.number, a.number) << written;
    EXPECT_DOUBLE_EQ(b.min, a.min) << written;
    EXPECT_DOUBLE_EQ(b.max, a.max) << written;
    EXPECT_EQ(b.flag, a.flag) << written;
    EXPECT_DOUBLE_EQ(b.x, a.x) << written;
    EXPECT_DOUBLE_EQ(b.y, a.y) << written;
    EXPECT_DOUBLE_EQ(b.dx, a.dx) << written;
    EXPECT_DOUBLE_EQ(b.dy, a.dy) << written;
  }
}

TEST(GameArgs, OptionsAndMistakes) {
  std::string error;
  // A value may follow its option as a separate word or after an equals sign; --screenshots uses
  // the second form here.
  auto o = ParseArgs(
      {"--headless", "--script", "a.dgs", "--screenshots=out", "--data", "d", "--scene", "1", "--seed", "7"}, &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->seed, 7u);
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->script, "a.dgs");
  EXPECT_EQ(o->screenshots, "out");
  EXPECT_EQ(o->data, "d");
  EXPECT_EQ(o->scene, 1);
  EXPECT_FALSE(o->verbose);
  EXPECT_FALSE(o->logLevel);
  // Without --headless no script is needed. An option that was not given stays empty instead of
  // taking a default, so the caller can tell "no scene named" from scene 0.
  auto window = ParseArgs({"--settings", "s.toml"}, &error);
  ASSERT_TRUE(window);
  EXPECT_FALSE(window->headless);
  EXPECT_FALSE(window->scene);
  EXPECT_TRUE(ParseArgs({"--verbose"}, &error)->verbose);
  EXPECT_EQ(ParseArgs({"--log-level=info"}, &error)->logLevel, LogLevel::Info);
  EXPECT_EQ(ParseArgs({"--log-level", "error", "--scene", "1"}, &error)->logLevel, LogLevel::Error);
  EXPECT_TRUE(ParseArgs({"--version"}, &error)->version);
  EXPECT_EQ(ParseArgs({"--size", "540x1260"}, &error)->size, (std::pair{540, 1260}));
  EXPECT_EQ(ParseArgs({"--size=720x960"}, &error)->size, (std::pair{720, 960}));
  EXPECT_FALSE(ParseArgs({}, &error)->size);
  EXPECT_TRUE(ParseArgs({"--help", "--fast"}, &error) == std::nullopt) << "a wrong option is refused also with --help";
  // Several rows are made of options that are valid alone and refused for how they combine:
  // --headless and --script need each other, --seed needs --headless, and --log-level cannot stand
  // beside --verbose. The last two rows test the size limits one side at a time: 100 is too small
  // a width, 9000 too large a height.
  const std::pair<std::vector<std::string>, const char*> bad[] = {
      {{"--headless"}, "needs --script"},
      {{"--script", "a.dgs"}, "only with --headless"},
      {{"--scene", "x"}, "scene number"},
      {{"--scene", "-1"}, "scene number"},
      {{"--data"}, "needs a path"},
      {{"--fast"}, "unknown option"},
      {{"--log-level"}, "needs a level"},
      {{"--log-level", "loud"}, "not \"loud\""},
      {{"--log-level", "info", "--verbose"}, "give one"},
      {{"--seed", "x"}, "--seed needs a number"},
      {{"--seed", "3"}, "only for --headless"},
      {{"--size"}, "--size needs a width and a height"},
      {{"--size", "540"}, "not \"540\""},
      {{"--size", "540x"}, "not \"540x\""},
      {{"--size", "x960"}, "not \"x960\""},
      {{"--size", "540x960x2"}, "not \"540x960x2\""},
      {{"--size", "100x960"}, "each from 180 to 8192"},
      {{"--size", "540x9000"}, "each from 180 to 8192"},
  };
  for (auto& [args, message] : bad) {
    EXPECT_FALSE(ParseArgs(args, &error));
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace dg
