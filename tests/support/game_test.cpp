#include "support/game_test.h"

#include <limits>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

#include "flow/game_wiring.h"
#include "core/game_identity.h"
#include "core/game_settings.h"
#include "platform/engine/event_system.h"
#include "platform/engine/resources.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/text.h"
#include "services/player_service.h"

namespace dg::testing {

void Stretch(GameObject* o) {
  o->transform().anchorMin = {0, 0};
  o->transform().anchorMax = {1, 1};
  o->transform().sizeDelta = {0, 0};
}

GameTest::GameTest() {
  // The game is put together as its main does; the hooks as wired are what each test
  // starts from and what it leaves behind.
  RegisterGameComponents();
  WireGameHooks();
  // Saved after wiring, so the destructor brings back the wired hooks, not an unwired state.
  savedHooks_ = gameHooks();
  savedSeams_ = seams();
  store_ = KeyValueStore::Open(dataFolder.path());
  clock::SetWall(&wallClock);
  // Copies the raw store pointer, so the store must be open by now; the World comes last because
  // its components may use the host.
  InstallHost();
  scopedHost_ = std::make_unique<ScopedHost>(hostServices);
  world_ = std::make_unique<World>();
}

GameTest::~GameTest() {
  // The World goes first, while the host and store still work, because its components' OnDestroy
  // runs here. The host is withdrawn next, so it is not left installed with a pointer to a closed
  // store.
  DestroyWorld();
  scopedHost_.reset();
  store_.reset();
  clock::SetWall(nullptr);
  gameHooks() = savedHooks_;
  seams() = savedSeams_;
  InstallSettings(nullptr);
}

void GameTest::InstallHost() {
  hostServices.store = store_.get();
  hostServices.audio = &audio;
  hostServices.haptics = &haptics;
  hostServices.analytics = &analytics;
  hostServices.app = GameIdentity();
}

void GameTest::DestroyWorld() { world_.reset(); }

void GameTest::RestartGame(const std::string& assetsRoot) {
  // Sent while the old store is still open, so that whatever the game saves on exit reaches the
  // disk before the next start reads it.
  if (world_) world_->SendApplicationQuit();
  DestroyWorld();
  // Assigning alone would open the new store before the old one is released, and the old one still
  // holds the lock.
  store_.reset();
  store_ = KeyValueStore::Open(dataFolder.path());
  InstallHost();
  world_ = std::make_unique<World>(assetsRoot);
}

void GameTest::LoadScene(int index) {
  world_->LoadScene(index);
  Step();
}

GameObject* GameTest::Instantiate(std::string_view path, GameObject* parent) {
  GameObject* o = world_->resources().Instantiate(path, parent);
  // EXPECT does not stop the test, so a caller still gets the null pointer and has to expect it.
  EXPECT_NE(o, nullptr) << "template \"" << path << "\" could not be instantiated";
  return o;
}

GameObject* GameTest::Find(std::string_view path) {
  bool ambiguous = false;
  GameObject* o = world_->FindByPath(path, &ambiguous);
  EXPECT_NE(o, nullptr) << "no single object at \"" << path << "\"" << (ambiguous ? " (more than one matches)" : "");
  return o;
}

void GameTest::Step(float delta) { world_->Step(delta); }

void GameTest::Advance(double seconds) { world_->Advance(seconds); }

bool GameTest::Press(std::string_view path) {
  // Looks the object up directly instead of through Find, so a test can assert that nothing can be
  // pressed without failing by that lookup.
  GameObject* o = world_->FindByPath(path);
  if (!o) return false;
  world_->events().Press(o);
  return true;
}

std::string GameTest::TextAt(std::string_view path) {
  GameObject* o = Find(path);
  if (!o) return {};
  Text* t = o->GetComponentInChildren<Text>(true);
  EXPECT_NE(t, nullptr) << "no Text at \"" << path << "\"";
  return t ? t->text() : std::string();
}

Button& GameTest::ButtonAt(std::string_view path) { return ComponentAt<Button>(path, "button"); }

bool GameTest::Shown(std::string_view path) {
  GameObject* o = Find(path);
  return o && o->activeInHierarchy();
}

std::string GameTest::KilledAfter(const std::function<void()>& act) {
  // No wallet change ends it: only the kill once `act` is done.
  return KilledAtWalletChange(WalletValue::Diamonds, std::numeric_limits<int>::max(), [&act] {
    act();
    raise(SIGKILL);
  });
}

std::string GameTest::KilledAtWalletChange(WalletValue value, int nth, const std::function<void()>& act) {
  constexpr int kFinishedStatus = 3;
  // Empties the output buffers first, since the child gets a copy of them and could print the same
  // text twice.
  fflush(nullptr);
  // The game's store holds its save locked: the child opens it as the one game playing,
  // and this side takes it back, as the next start would, when the child has ended.
  store_.reset();
  pid_t pid = fork();
  if (pid < 0) {
    // The store was closed for the child, so it must be reopened even when there is none, or
    // store() would have nothing to return.
    store_ = KeyValueStore::Open(dataFolder.path());
    InstallHost();
    return "fork failed";
  }
  if (pid == 0) {
    std::unique_ptr<KeyValueStore> own = KeyValueStore::Open(dataFolder.path());
    Host childHost = hostServices;
    childHost.store = own.get();
    SetHost(&childHost);
    // Registering calls the new listener at once: that call is not a change.
    auto calls = std::make_shared<int>(-1);
    // The counter starts at -1: registering raises it to 0 and the first real change to 1, so nth
    // = 1 dies there. It is shared because listeners may be copied, and the parameter is auto
    // because dollars arrive as float and the rest as int.
    auto count = [calls, nth](auto) {
      if (++*calls == nth) raise(SIGKILL);
    };
    PlayerService* wallet = PlayerService::Instance();
    switch (value) {
      case WalletValue::Dollars: wallet->PaypalNumAddListener(count); break;
      case WalletValue::Diamonds: wallet->DiamondNumAddListener(count); break;
      case WalletValue::AutoClick: wallet->AutoClickAddListener(count); break;
      case WalletValue::DoubleClick: wallet->DoubleClickAddListener(count); break;
    }
    act();
    // _exit skips destructors and exit handlers, so the child does not tear down the fixture or go
    // on with the test run it was forked from.
    _exit(kFinishedStatus);
  }
  int status = 0;
  // The child must be gone before the store is reopened, as it holds the lock until it ends.
  waitpid(pid, &status, 0);
  store_ = KeyValueStore::Open(dataFolder.path());
  InstallHost();
  // Only SIGKILL counts as the planned death; a crash by another signal ends in the last return
  // with its raw wait status.
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return "";
  if (WIFEXITED(status) && WEXITSTATUS(status) == kFinishedStatus) return kActFinished;
  return "the child ended with status " + std::to_string(status);
}

std::unique_ptr<KeyValueStore> GameTest::OnDisk() {
  // The game's store has the save locked: a copy of the files is what the next start reads.
  const std::string copy = diskCopies_.Child(std::to_string(++diskCopiesMade_));
  CopySave(dataFolder.path(), copy);
  return KeyValueStore::Open(copy);
}

}  // namespace dg::testing
