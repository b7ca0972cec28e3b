#pragma once
// How the admin commands reach a running server whose SQLite file it holds alone: a unix
// socket beside the database, which only the server's user (and root) may open. The
// command's arguments go in; what it printed and its exit code come back, as if it had
// run against the file itself. PostgreSQL servers need none of this: the commands open
// the database beside them.
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace dg::accountd {

// The socket a server serving the SQLite file at `database` listens on.
std::string AdminSocketPath(const std::string& database);

// One admin command: its arguments (after the settings), what it says on standard output
// and standard error; gives its exit code.
using AdminCommand = std::function<int(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)>;

class AdminSocket {
 public:
  AdminSocket() = default;
  AdminSocket(const AdminSocket&) = delete;
  AdminSocket& operator=(const AdminSocket&) = delete;
  ~AdminSocket();

  // Listens at `path`, running `command` for each caller, one at a time. A socket left at
  // `path` by a server that is gone is replaced (the caller holds the database, so no other
  // server is serving it). False with `error`.
  bool Start(const std::string& path, AdminCommand command, std::string* error);
  // Stops listening and removes the socket.
  void Stop();

 private:
  void Listen();
  void Answer(int caller);

  std::string path_;
  AdminCommand command_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};   // written by Stop, to end the listening thread's wait
  unsigned long inode_ = 0;  // the socket's, so that Stop removes only its own
  std::thread thread_;
};

// Runs the command `args` in the server listening at `path`, writing its answer to `out`
// and `err`; gives the command's exit code. nullopt when no server listens there (no
// socket, or one a server that is gone left behind).
std::optional<int> AskRunningServer(const std::string& path, const std::vector<std::string>& args, std::ostream& out,
                                    std::ostream& err);

}  // namespace dg::accountd
