// GameTest's crash helpers: a child process killed at the moment the wallet changes.
#include <csignal>
#include <cstdio>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

#include "services/player_service.h"
#include "support/game_test.h"

namespace dg::testing {

// Forks a child that listens to the chosen value and runs act. The first change made by act kills
// the child from inside the notification, so nothing after that point runs, and the parent reads
// the outcome from the wait status.
std::string GameTest::KilledAtWalletChange(WalletValue value, const std::function<void()>& act) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    std::unique_ptr<KeyValueStore> own = KeyValueStore::Open(dataFolder.path());
    Host childHost = hostServices;
    childHost.store = own.get();
    SetHost(&childHost);
    auto armed = std::make_shared<bool>(false);
    auto kill = [armed](auto) {
      // Registering calls the listener at once. The flag is still false then, so the child
      // survives until act begins.
      if (*armed) raise(SIGKILL);
    };
    PlayerService* wallet = PlayerService::Instance();
    switch (value) {
      case WalletValue::Dollars: wallet->PaypalNumAddListener(kill); break;
      case WalletValue::Diamonds: wallet->DiamondNumAddListener(kill); break;
      case WalletValue::AutoClick: wallet->AutoClickAddListener(kill); break;
      case WalletValue::DoubleClick: wallet->DoubleClickAddListener(kill); break;
    }
    *armed = true;
    act();
    // Reached only when act returned without a kill; status 3 lets the parent tell this from other
    // endings.
    _exit(3);  // the wallet never changed
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return "";
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) return "the child finished without changing the wallet";
  return "the child ended with status " + std::to_string(status);
}

std::unique_ptr<KeyValueStore> GameTest::OnDisk() { return KeyValueStore::Open(dataFolder.path()); }

}  // namespace dg::testing
