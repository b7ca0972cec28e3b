/*
 * Start assembles a whole account server in a local Running object and hands it to running_ only
 * once the server is up, so a failure at some step returns early and destroys what was built. A
 * set running_ therefore means serving: the accessors read from it, and give an empty string
 * otherwise. Nothing here locks running_, so the owner must not let Start, Stop and the accessors
 * overlap.
 */
#include "embedded_account_server.h"

#include <signal.h>

#include <optional>

#include "account_service.h"
#include "account_store.h"
#include "https_server.h"
#include "local_profile.h"
#include "platform/log/log.h"
#include "platform/time/wall_clock.h"
#include "server_settings.h"

namespace dg::accountd {

// The order of the members matters: they are destroyed from the last to the first, so the server
// goes before the service it was built on, and the service before the clock, store and settings it
// was given.
struct EmbeddedAccountServer::Running {
  LocalProfile profile;
  ServerSettings settings;
  std::unique_ptr<AccountStore> store;
  SystemWallClock clock;
  std::unique_ptr<AccountService> service;
  std::unique_ptr<HttpsServer> server;
};

EmbeddedAccountServer::EmbeddedAccountServer() = default;
EmbeddedAccountServer::~EmbeddedAccountServer() { Stop(); }

bool EmbeddedAccountServer::Start(const std::string& folder, std::string* error) {
  // A restart ends the old server first, so when a later step fails the old one is gone too.
  Stop();
  auto running = std::make_unique<Running>();
  if (!OpenLocalProfile(folder, running->profile, error)) return false;
  std::optional<ServerSettings> settings = LoadServerSettings(running->profile.settingsPath, error);
  if (!settings) return false;
  running->settings = *settings;
  running->store = AccountStore::Open(running->settings.databasePath, error);
  if (!running->store) return false;
  // Built on the members of Running, not on the local `settings`, which ends with this call.
  // Running stays at one heap address when running_ takes it over.
  running->service = std::make_unique<AccountService>(running->settings, *running->store, running->clock);
  running->server = std::make_unique<HttpsServer>(running->settings, *running->service);
  // The server's threads start with the stop signals blocked, so a Ctrl-C or a stop
  // request reaches the program's own handling (the window's quit) and not a server thread.
  sigset_t stopSignals, before;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // A new thread inherits the mask of the thread that makes it, so the block must be in place
  // before Start. The result is kept aside so that the old mask returns on failure as well.
  pthread_sigmask(SIG_BLOCK, &stopSignals, &before);
  const bool started = running->server->Start(error);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (!started) return false;
  running_ = std::move(running);
  log::Info("accountd: the game's own account server serves " + baseUrl() + " from " + running_->profile.folder);
  return true;
}

void EmbeddedAccountServer::Stop() {
  if (!running_) return;
  running_->server->Stop();
  running_.reset();
  log::Info("accountd: the game's own account server stopped");
}

std::string EmbeddedAccountServer::baseUrl() const {
  return running_ ? "https://127.0.0.1:" + std::to_string(running_->server->port()) : std::string();
}

// The reference points into running_, so it holds only until Stop or the next Start.
const std::string& EmbeddedAccountServer::caBundle() const {
  static const std::string none;
  return running_ ? running_->profile.caPath : none;
}

const std::string& EmbeddedAccountServer::appKey() const {
  static const std::string none;
  return running_ ? running_->settings.appKey : none;
}

const std::string& EmbeddedAccountServer::secret() const {
  static const std::string none;
  return running_ ? running_->settings.secret : none;
}

}  // namespace dg::accountd
