// The script language: words, quotes, comments, durations and the errors of bad lines.
#include <gtest/gtest.h>

#include "diamondgrove/args.h"
#include "diamondgrove/script.h"

namespace dg {
namespace {

struct SplitCase {
  const char* line;
  std::vector<std::string> words;
};

TEST(ScriptSplit, QuotesEscapesAndComments) {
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
  EXPECT_FALSE(SplitScriptLine(R"(type Email "never closed)", words, &error));
  EXPECT_NE(error.find("not closed"), std::string::npos);
}

TEST(ScriptDuration, Units) {
  const std::pair<const char*, double> good[] = {{"+30s", 30},     {"+25h", 90000},  {"+8d", 691200},
                                                 {"+1d2h", 93600}, {"+1h30m", 5400}, {"+1.5h", 5400}};
  for (auto& [text, seconds] : good) {
    double s = -1;
    EXPECT_TRUE(ParseDuration(text, s)) << text;
    EXPECT_DOUBLE_EQ(s, seconds) << text;
  }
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
  EXPECT_EQ(s.actions[2].text, "李@例.com");
  EXPECT_DOUBLE_EQ(s.actions[3].number, 2.5);
  EXPECT_DOUBLE_EQ(s.actions[5].number, 93600);
  EXPECT_EQ(s.actions[6].kind, K::AdsFill);
  EXPECT_FALSE(s.actions[6].flag);
  EXPECT_EQ(s.actions[9].text, "main");
  EXPECT_TRUE(s.actions[11].flag);
  EXPECT_FALSE(s.actions[12].flag);
  EXPECT_DOUBLE_EQ(s.actions[13].max, 2.5);
  EXPECT_EQ(s.actions[15].paths[0], "level");
  EXPECT_EQ(s.actions[16].text, "GameState");
  EXPECT_EQ(s.actions[17].line, 18);
}

TEST(ScriptParse, BadLinesNameTheLineAndWhatWasExpected) {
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

TEST(GameArgs, OptionsAndMistakes) {
  std::string error;
  auto o = ParseArgs({"--headless", "--script", "a.dgs", "--screenshots=out", "--data", "d", "--scene", "1", "--seed", "7"}, &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->seed, 7u);
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->script, "a.dgs");
  EXPECT_EQ(o->screenshots, "out");
  EXPECT_EQ(o->data, "d");
  EXPECT_EQ(o->scene, 1);
  auto window = ParseArgs({"--settings", "s.toml"}, &error);
  ASSERT_TRUE(window);
  EXPECT_FALSE(window->headless);
  EXPECT_FALSE(window->scene);
  const std::pair<std::vector<std::string>, const char*> bad[] = {
      {{"--headless"}, "needs --script"}, {{"--script", "a.dgs"}, "only with --headless"},
      {{"--scene", "x"}, "scene number"}, {{"--scene", "-1"}, "scene number"},
      {{"--data"}, "needs a path"},       {{"--fast"}, "unknown option"},
      {{"--seed", "x"}, "--seed needs a number"}, {{"--seed", "3"}, "only for --headless"},
  };
  for (auto& [args, message] : bad) {
    EXPECT_FALSE(ParseArgs(args, &error));
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace dg
