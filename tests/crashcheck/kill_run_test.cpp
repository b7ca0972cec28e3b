/*
 * Runs small shell programs through Play, then checks the outcome text it returns and the log it
 * fills. A table pairs each program with a mark and a number of marked lines, covering a kill at a
 * counted line, a kill at the start and programs that end before their count is reached.
 */
#include "kill_run.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace dg::kill_run {
namespace {

struct PlayCase {
  const char* name;
  const char* shell;  // the program, as a shell command
  long line;
  const char* outcome;
  const char* logged;              // a part of the log
  const char* mark = kCommitMark;  // the lines the kill is counted by
};

// The programs that are killed would otherwise wait a minute: the kill never waits for them.
TEST(KillRun, KillsAtTheDrawnCommitLineAndTellsHowAProgramEndedOnItsOwn) {
  // Lines without the mark don't count: in the first case "other" is passed over, so the second
  // counted line is "commit 1 done". With exec, sleep takes over the shell's process, so killing
  // that process leaves no sleeping child.
  const PlayCase cases[] = {
      {"killed at its second commit line",
       "echo '[debug] store: commit 1 begins {}'; echo 'other'; echo '[debug] store: commit 1 done'; exec sleep 60", 2,
       "killed", "store: commit 1 done"},
      {"killed at its start", "echo started; exec sleep 60", 0, "killed", ""},
      {"ended before the drawn line", "echo '[debug] store: commit 1 begins {}'; exit 0", 5, "ended",
       "commit 1 begins"},
      {"stopped at a script line", "echo 'money.dgs:63: no object'; exit 1", 5, "stopped", "no object"},
      {"a crash", "kill -SEGV $$", 5, "crashed (signal 11)", ""},
      {"another exit status", "exit 3", 5, "crashed (exit 3)", ""},
      {"killed at its first line of another mark, not at a commit line",
       "echo '[debug] store: commit 1 begins {}'; echo '[info] rewards owed: 40 claimed diamonds'; exec sleep 60", 1,
       "killed", "rewards owed: 40", "rewards owed: "},
  };
  for (const PlayCase& c : cases) {
    testing::TempFolder folder;
    const std::string log = folder.Child("life.log");
    // The argument array needs writable characters and a closing null, and these strings own the
    // characters until Play returns.
    std::string sh = "/bin/sh", flag = "-c", command = c.shell;
    char* program[] = {sh.data(), flag.data(), command.data(), nullptr};
    Outcome run = Play(log, c.line, 0, program, c.mark);
    EXPECT_EQ(run.text, c.outcome) << c.name;
    std::ostringstream text;
    text << std::ifstream(log).rdbuf();
    EXPECT_NE(text.str().find(c.logged), std::string::npos) << c.name << ":\n" << text.str();
  }
}

}  // namespace
}  // namespace dg::kill_run
