#pragma once
// The account server run inside another program: the game brings it up when its settings
// name no account server, so a fresh machine plays with nothing set up. It serves from a
// local profile (local_profile.h) in the given folder, on SQLite, on 127.0.0.1 and a port
// the system picks, until Stop or destruction.
//
//   EmbeddedAccountServer server;
//   if (server.Start(dataFolder + "/server", &error)) settings.account.base_url = server.baseUrl();
#include <memory>
#include <string>

namespace dg::accountd {

class EmbeddedAccountServer {
 public:
  EmbeddedAccountServer();
  // Stops serving if still running.
  ~EmbeddedAccountServer();
  EmbeddedAccountServer(const EmbeddedAccountServer&) = delete;
  EmbeddedAccountServer& operator=(const EmbeddedAccountServer&) = delete;

  // Opens (on first use makes) the profile in `folder`, its database, and serves. Its
  // threads leave SIGINT and SIGTERM to the program's own threads. False with `error`
  // saying what failed; nothing is left running then.
  bool Start(const std::string& folder, std::string* error);
  // Lets the requests under way be answered, then ends the server's threads.
  void Stop();

  // Once started: https://127.0.0.1:PORT, the authority to trust for it, and the
  // credentials the game signs its requests with.
  std::string baseUrl() const;
  const std::string& caBundle() const;
  const std::string& appKey() const;
  const std::string& secret() const;

 private:
  struct Running;
  std::unique_ptr<Running> running_;
};

}  // namespace dg::accountd
