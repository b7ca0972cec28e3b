#pragma once
// Runs a piece of a test in a forked child, for faults that must not touch the test
// process itself (resource limits, being killed).
#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace dg::testing {

// Runs body in a child process and gives back what it returned: "" when all was as
// expected, otherwise a description of what was not. A child that dies says so.
inline std::string RunInChild(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    close(fds[0]);
    std::string result = body();
    if (write(fds[1], result.data(), result.size()) < 0) _exit(3);
    _exit(result.empty() ? 0 : 1);
  }
  close(fds[1]);
  std::string result;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) result.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) return "child died with signal " + std::to_string(WTERMSIG(status)) + "; " + result;
  return result;
}

}  // namespace dg::testing
