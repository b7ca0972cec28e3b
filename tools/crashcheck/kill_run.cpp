#include "kill_run.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string_view>

namespace dg::kill_run {
namespace {

// A life takes a fraction of a second (a few under the sanitizers).
constexpr std::chrono::seconds kHangLimit{60};

}  // namespace

// The kill must land where the line was drawn: the game writes a commit in well under a
// millisecond, so its output is read as it comes (through a pipe, which keeps what the game
// wrote before it died) and the kill is sent from here, not from a shell.
Outcome Play(const std::string& logPath, long line, long micros, char** program, std::string_view mark) {
  std::ofstream log(logPath, std::ios::binary | std::ios::trunc);
  int out[2];
  if (!log) return {End::CannotRun, "cannot write " + logPath};
  if (pipe(out) != 0) return {End::CannotRun, "cannot make a pipe"};
  const pid_t child = fork();
  if (child < 0) {
    close(out[0]);
    close(out[1]);
    return {End::CannotRun, "cannot start a process"};
  }
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    execv(program[0], program);
    _exit(127);
  }
  close(out[1]);
  auto killAfterPause = [&] {
    if (micros > 0) usleep(static_cast<useconds_t>(micros));
    return kill(child, SIGKILL) == 0;
  };
  bool killed = line == 0 && killAfterPause();
  std::string pending;  // the line being read
  long seen = 0;
  char buf[65536];
  bool hung = false;
  const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
  for (;;) {
    // A game that hangs is ended, and told, rather than waited for forever.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{out[0], POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0 && !killed) {
      hung = true;
      killed = kill(child, SIGKILL) == 0;
      continue;  // read what is left
    }
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    log.write(buf, n);
    if (killed || line == 0) continue;
    pending.append(buf, static_cast<size_t>(n));
    for (size_t end; !killed && (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
      if (std::string_view(pending).substr(0, end).find(mark) != std::string_view::npos && ++seen == line)
        killed = killAfterPause();
  }
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (hung) return {End::Crashed, "crashed (no end after " + std::to_string(kHangLimit.count()) + " s)"};
  // A kill sent after the program had ended on its own did not end it.
  if (killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return {End::Killed, "killed"};
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {End::Ended, "ended"};
  if (WIFEXITED(status) && WEXITSTATUS(status) == 1) return {End::Ended, "stopped"};
  return {End::Crashed, "crashed (" +
                            (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                 : "exit " + std::to_string(WEXITSTATUS(status))) +
                            ")"};
}

}  // namespace dg::kill_run
