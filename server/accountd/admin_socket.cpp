#include "admin_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "platform/log/log.h"

namespace dg::accountd {
namespace {

// A command and its answer are a few lines: anything longer is not one.
constexpr size_t kMostBytes = 64 * 1024;
// A caller that says nothing is dropped after this long; a command waits for the store at most this long.
constexpr int kCallerMillis = 5000;
constexpr int kAnswerMillis = 60000;

// A unix socket's address holds little more than a hundred bytes of path: a longer one is
// reached through its folder, opened here, as /proc/self/fd/N/NAME.
class SocketAddress {
 public:
  explicit SocketAddress(const std::string& path) {
    std::string reach = path;
    if (path.size() >= sizeof(address_.sun_path)) {
      const size_t slash = path.rfind('/');
      const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
      folder_ = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      reach = "/proc/self/fd/" + std::to_string(folder_) + "/" + path.substr(slash + 1);
    }
    address_.sun_family = AF_UNIX;
    valid_ = reach.size() < sizeof(address_.sun_path) && (folder_ >= 0 || reach == path);
    if (valid_) std::memcpy(address_.sun_path, reach.c_str(), reach.size() + 1);
  }
  ~SocketAddress() {
    if (folder_ >= 0) close(folder_);
  }
  SocketAddress(const SocketAddress&) = delete;
  SocketAddress& operator=(const SocketAddress&) = delete;

  bool valid() const { return valid_; }
  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address_); }
  socklen_t size() const { return sizeof(address_); }

 private:
  sockaddr_un address_{};
  int folder_ = -1;
  bool valid_ = false;
};

// Reads until the peer's end or `most` bytes, waiting at most `millis` for each piece;
// false when the peer went quiet, sent too much or failed.
bool ReadAll(int fd, std::string& into, size_t most, int millis) {
  char buffer[4096];
  for (;;) {
    pollfd wait{fd, POLLIN, 0};
    if (poll(&wait, 1, millis) <= 0) return false;
    const ssize_t got = read(fd, buffer, sizeof(buffer));
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    into.append(buffer, static_cast<size_t>(got));
    if (into.size() > most) return false;
  }
}

bool WriteAll(int fd, const std::string& text) {
  for (size_t sent = 0; sent < text.size();) {
    const ssize_t wrote = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    sent += static_cast<size_t>(wrote);
  }
  return true;
}

std::string Joined(const std::vector<std::string>& args) {
  std::string line;
  for (const auto& arg : args) line += (line.empty() ? "" : " ") + arg;
  return line;
}

}  // namespace

std::string AdminSocketPath(const std::string& database) { return database + ".admin"; }

AdminSocket::~AdminSocket() { Stop(); }

bool AdminSocket::Start(const std::string& path, AdminCommand command, std::string* error) {
  auto fail = [&](const std::string& what) {
    *error = "admin socket " + path + ": " + what + ": " + std::strerror(errno);
    Stop();
    return false;
  };
  path_ = path;
  command_ = std::move(command);
  SocketAddress address(path);
  if (!address.valid()) return fail("its path cannot be reached");
  struct stat there {};
  if (lstat(path.c_str(), &there) == 0) {
    if (!S_ISSOCK(there.st_mode)) {
      errno = EEXIST;
      return fail("a file that is not a socket is in the way");
    }
    unlink(path.c_str());
  }
  listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return fail("cannot make it");
  // Only the server's user may open it, from the moment it exists: the mask is set for the
  // bind alone (a file another thread makes meanwhile is only made the stricter for it),
  // where a chmod afterwards would leave a moment open and follow a link put in its place.
  const mode_t usual = umask(S_IRWXG | S_IRWXO | S_IXUSR);
  const bool bound = bind(listener_, address.get(), address.size()) == 0;
  umask(usual);
  if (!bound) return fail("cannot make it");
  if (lstat(path.c_str(), &there) == 0) inode_ = there.st_ino;
  if (listen(listener_, 8) != 0) return fail("cannot listen");
  if (pipe2(wake_, O_CLOEXEC) != 0) return fail("cannot listen");
  thread_ = std::thread([this] { Listen(); });
  return true;
}

void AdminSocket::Stop() {
  if (thread_.joinable()) {
    const char stop = 's';
    while (write(wake_[1], &stop, 1) < 0 && errno == EINTR) {}
    thread_.join();
  }
  for (int* fd : {&listener_, &wake_[0], &wake_[1]}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  struct stat there {};
  if (inode_ != 0 && lstat(path_.c_str(), &there) == 0 && there.st_ino == inode_) unlink(path_.c_str());
  inode_ = 0;
}

void AdminSocket::Listen() {
  for (;;) {
    pollfd waits[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      log::Error(std::string("accountd: admin socket: ") + std::strerror(errno) +
                 "; admin commands no longer reach it");
      return;
    }
    if (waits[1].revents != 0) return;
    const int caller = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (caller < 0) continue;
    Answer(caller);
    close(caller);
  }
}

void AdminSocket::Answer(int caller) {
  ucred peer{};
  socklen_t size = sizeof(peer);
  if (getsockopt(caller, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || (peer.uid != 0 && peer.uid != geteuid())) {
    log::Warning("accountd: admin command refused: the caller (uid " + std::to_string(peer.uid) +
                 ") is neither the server's user nor root");
    WriteAll(caller,
             std::string("1\n") + '\0' + "admin: refused: only the server's user or root may give it commands\n");
    return;
  }
  std::string request;
  if (!ReadAll(caller, request, kMostBytes, kCallerMillis)) {
    log::Warning("accountd: admin command dropped: the caller sent no whole command");
    return;
  }
  // The arguments, each ended by a NUL byte.
  std::vector<std::string> args;
  for (size_t from = 0; from < request.size();) {
    const size_t end = request.find('\0', from);
    if (end == std::string::npos) break;
    args.push_back(request.substr(from, end - from));
    from = end + 1;
  }
  std::ostringstream out;
  std::ostringstream err;
  const int code = command_(args, out, err);
  log::Info("accountd: admin command (uid " + std::to_string(peer.uid) + "): " + Joined(args) + " -> exit " +
            std::to_string(code));
  // The exit code on a line, then standard output, a NUL byte, standard error.
  WriteAll(caller, std::to_string(code) + "\n" + out.str() + '\0' + err.str());
}

std::optional<int> AskRunningServer(const std::string& path, const std::vector<std::string>& args, std::ostream& out,
                                    std::ostream& err) {
  SocketAddress address(path);
  if (!address.valid()) return std::nullopt;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  if (connect(fd, address.get(), address.size()) != 0) {
    // No socket, or nobody behind it: no server holds the file.
    if (errno == ENOENT || errno == ECONNREFUSED) return std::nullopt;
    err << "admin: cannot reach the running server at " << path << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  std::string request;
  for (const auto& arg : args) request += arg + '\0';
  std::string answer;
  const bool asked = WriteAll(fd, request) && shutdown(fd, SHUT_WR) == 0;
  const bool answered = asked && ReadAll(fd, answer, kMostBytes, kAnswerMillis);
  const size_t line = answer.find('\n');
  const size_t split = answer.find('\0', line == std::string::npos ? 0 : line);
  if (!answered || line == std::string::npos || split == std::string::npos) {
    err << "admin: the running server at " << path
        << " gave no answer; whether the command was done is not known (the server's log says)\n";
    return 1;
  }
  out << answer.substr(line + 1, split - line - 1);
  err << answer.substr(split + 1);
  return std::atoi(answer.substr(0, line).c_str());
}

}  // namespace dg::accountd
