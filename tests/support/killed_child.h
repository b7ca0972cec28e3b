#pragma once
// KilledChild: a forked child that works in a loop, reports each step it has finished as
// a number written to a pipe, and is killed with SIGKILL wherever it happens to be — for
// tests of what a crash leaves on disk. Header-only, so test programs that do not link the
// game fixture (tests/platform/drivers/store) use it too.
//
//   KilledChild child([&](int reportFd) { WriteUntilKilled(folder.path(), reportFd); });
//   ASSERT_TRUE(child.started());
//   while (last < wanted && child.Read(n)) last = n;
//   const int status = child.Kill();
//   ASSERT_TRUE(WIFSIGNALED(status));
#include <csignal>
#include <cstdio>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace dg::testing {

class KilledChild {
 public:
  // Forks; the child runs `body` with the pipe's writing end and should never return (it
  // exits at once if it does).
  explicit KilledChild(const std::function<void(int reportFd)>& body) {
    int fds[2];
    if (pipe(fds) != 0) return;
    fflush(nullptr);
    pid_ = fork();
    if (pid_ < 0) {
      close(fds[0]);
      close(fds[1]);
      return;
    }
    if (pid_ == 0) {
      close(fds[0]);
      body(fds[1]);
      _exit(0);
    }
    close(fds[1]);
    readFd_ = fds[0];
  }
  // A child still running (the test stopped early) is killed and waited for.
  ~KilledChild() {
    if (pid_ > 0) Kill();
    if (readFd_ >= 0) close(readFd_);
  }
  KilledChild(const KilledChild&) = delete;
  KilledChild& operator=(const KilledChild&) = delete;

  // False when the pipe or the fork failed (there is no child then).
  bool started() const { return readFd_ >= 0; }

  // The next report the child wrote (also after the kill, while reports are left in the
  // pipe); false when there is none.
  template <typename Number>
  bool Read(Number& n) {
    return readFd_ >= 0 && read(readFd_, &n, sizeof n) == static_cast<ssize_t>(sizeof n);
  }

  // Kills the child with SIGKILL and waits for it; its wait status (see WIFSIGNALED).
  int Kill() {
    int status = 0;
    if (pid_ <= 0) return status;
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int readFd_ = -1;
};

}  // namespace dg::testing
