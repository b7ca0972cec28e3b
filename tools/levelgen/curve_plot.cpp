/*
 * Draws the difficulty curve by writing a gnuplot program with the data inline and running gnuplot
 * on it as a child process. CurvePlotProgram only builds the text; WriteCurvePng stores it in a
 * fresh temporary folder, waits for the child, and removes that folder before judging the outcome.
 */
#include "levelgen/curve_plot.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace dg::levelgen {
namespace {

// A text as a gnuplot string: single quotes, a quote inside doubled.
std::string Quoted(const std::string& text) {
  // it's becomes 'it''s', so a quote in a path cannot end the string early.
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

}  // namespace

std::string CurvePlotProgram(const std::vector<double>& difficulty, const std::string& path) {
  std::ostringstream p;
  // The x range leaves room for whole bars at both ends: 3 levels give [0:4], with bars 0.8 wide
  // centred on 1, 2 and 3.
  p << "set terminal pngcairo size 1000,420 font 'DejaVu Sans,11'\n"
    << "set output " << Quoted(path) << "\n"
    << "set title 'Difficulty of every level, in play order'\n"
    << "set xlabel 'Level'\n"
    << "set ylabel \"Difficulty\\n(halvings of a random player's chance)\"\n"
    << "set xrange [0:" << difficulty.size() + 1 << "]\n"
    << "set yrange [0:*]\n"
    << "set grid ytics lc rgb '#dddddd'\n"
    << "set style fill solid 0.9 noborder\n"
    << "set boxwidth 0.8\n"
    << "unset key\n"
    << "$curve << EOD\n";
  for (size_t i = 0; i < difficulty.size(); ++i) p << i + 1 << " " << difficulty[i] << "\n";
  p << "EOD\n"
    << "plot $curve using 1:2 with boxes lc rgb '#2e7d32'\n";
  return p.str();
}

bool WriteCurvePng(const std::vector<double>& difficulty, const std::string& path, std::string* error) {
  namespace fs = std::filesystem;
  auto fail = [&](const std::string& why) {
    if (error) *error = "cannot draw " + path + ": " + why;
    return false;
  };
  // mkdtemp overwrites the XXXXXX in place, so folder holds the real name only after the call.
  std::string folder = (fs::temp_directory_path() / "dg-curve-XXXXXX").string();
  if (!::mkdtemp(folder.data())) return fail(std::string("no temporary folder (") + std::strerror(errno) + ")");
  const fs::path program = fs::path(folder) / "curve.gp";
  const fs::path messages = fs::path(folder) / "gnuplot.out";
  // The unnamed stream closes at the end of this statement, so the program is flushed to disk
  // before gnuplot opens it.
  std::ofstream(program) << CurvePlotProgram(difficulty, path);
  // gnuplot runs with the program file as its one argument; its messages go to a file
  // shown on failure.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Must follow the addopen: actions run in order, and stderr copies whatever stdout is by then.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::string name = "gnuplot", file = program.string();
  char* argv[] = {name.data(), file.data(), nullptr};
  pid_t child = 0;
  // Returns the error number itself instead of setting errno, hence strerror(spawned) below.
  const int spawned = posix_spawnp(&child, "gnuplot", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned == 0) ::waitpid(child, &status, 0);
  // Read before remove_all deletes the file; the failure message needs the text.
  std::ifstream said(messages);
  std::stringstream text;
  text << said.rdbuf();
  std::error_code ec;
  fs::remove_all(folder, ec);
  if (spawned != 0)
    return fail(std::string("gnuplot did not start (") + std::strerror(spawned) + "; apt-get install gnuplot-nox)");
  // A child killed by a signal fails WIFEXITED and counts as a failure too.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return fail("gnuplot failed: " + text.str());
  if (!fs::exists(path, ec) || fs::file_size(path, ec) == 0) return fail("gnuplot wrote nothing");
  return true;
}

}  // namespace dg::levelgen
