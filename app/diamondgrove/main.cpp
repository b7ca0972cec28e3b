// Diamond Grove: the game in a window, or played headless from a script.
//
// Start-up: settings → log → data folder and store → SDL, sound and vibration →
// analytics → the platform host → the World and its first scene → the window loop, or
// the offscreen driver playing the script.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/game_clips.h"
#include "core/game_identity.h"
#include "core/game_settings.h"
#include "diamondgrove/ad_services.h"
#include "diamondgrove/args.h"
#include "diamondgrove/asset_root.h"
#include "diamondgrove/driver.h"
#include "diamondgrove/network_services.h"
#include "gallery/sample_scene.h"
#include "diamondgrove/script.h"
#include "diamondgrove/session_recorder.h"
#include "diamondgrove/window_recording.h"
#include "flow/game_manager.h"
#include "flow/game_wiring.h"
#include "platform/analytics/json_lines_analytics.h"
#include "platform/audio/mixer_audio_player.h"
#include "platform/audio/recording_audio.h"
#include "platform/audio/sdl_haptics.h"
#include "platform/engine/resources.h"
#include "platform/engine/ui/ui_module.h"
#include "platform/engine/world.h"
#include "platform/host/host.h"
#include "platform/log/log.h"
#include "platform/random/random_seeds.h"
#include "platform/drivers/sdl/renderer.h"
#include "platform/drivers/sdl/sdl_session.h"
#include "platform/drivers/sdl/window_input.h"
#include "platform/drivers/sdl/window_loop.h"
#include "platform/drivers/settings/data_folder.h"
#include "platform/drivers/settings/settings_search.h"
#include "platform/drivers/store/key_value_store.h"
#include "platform/time/wall_clock.h"
#include "services/store_notice.h"
#include "services/player_service.h"
#include "services/shown_language.h"
#include "services/stored_keys.h"

#ifdef DG_EMBEDDED_ACCOUNT_SERVER
#include "diamondgrove/own_server.h"
#endif

namespace {

using namespace dg;

constexpr int kExitScriptFailed = 1;
constexpr int kExitSetup = 2;
constexpr const char* kLogFileName = "diamondgrove.log";
constexpr const char* kSettingsFileName = "game.toml";
// The machine's settings, for every player of an installed game.
constexpr const char* kSystemConfigDir = "/etc";

// The settings of this run: the file the command line names, else the player's own
// (~/.config/diamondgrove/game.toml), else the machine's (/etc/diamondgrove/game.toml),
// else the built-in defaults. False after saying why a file that was found cannot be used.
bool LoadSettings(const Options& o, Settings& settings, std::string& readFrom) {
  const SettingsSearch search =
      FindSettingsFile(o.settings, GameIdentity().dataFolderName, kSettingsFileName, kSystemConfigDir);
  if (search.chosen.empty()) {
    readFrom = "none found (looked for ";
    for (size_t i = 0; i < search.candidates.size(); ++i) readFrom += (i ? ", " : "") + search.candidates[i];
    readFrom += "): the built-in defaults";
    return true;
  }
  std::string error;
  std::optional<Settings> loaded = Settings::Load(search.chosen, &error);
  if (!loaded) {
    std::fprintf(stderr, "diamondgrove: %s\n", error.c_str());
    return false;
  }
  settings = *loaded;
  readFrom = search.chosen;
  return true;
}
constexpr const char* kWindowIcon = "Art/Icon/diamondgrove.svg";  // the menu entry's icon too

// The terminal shows warnings and errors unless told otherwise (--verbose, --log-level, the
// settings' log.level); the log file keeps every line, for a bug report or a closer look.
// It is log.file when set; else diamondgrove.log in the player's state folder
// (~/.local/state/diamondgrove), or beside the data of a run given its own --data folder.
void StartLog(const Options& o, const Settings& settings, const std::string& dataFolder) {
#ifdef __EMSCRIPTEN__
  // In a page the browser's console is the log, with its own level filter: every line goes
  // there, and no file grows in the page's memory where nobody could open it.
  log::SetConsoleLevel(o.logLevel ? *o.logLevel : LogLevel::Debug);
  (void)settings;
  (void)dataFolder;
  return;
#endif
  log::SetConsoleLevel(log::ChooseConsoleLevel(o.verbose, o.logLevel, settings.log.level));
  std::string file = settings.log.file;
  if (file.empty()) {
    const std::filesystem::path folder = o.data.empty() ? UserStateFolder(GameIdentity().dataFolderName) : dataFolder;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    file = (folder / kLogFileName).string();
  }
  std::string error;
  if (log::SetFile(file, {settings.log.max_bytes, settings.log.kept_files}, &error)) {
    std::fprintf(stderr, "diamondgrove: the full log is in %s\n", file.c_str());
  } else {
    log::Warning(error + "; the log goes to the terminal only");
  }
}

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream buf;
  buf << in.rdbuf();
  out = buf.str();
  return true;
}

// The start scene: the one asked for, else the start-up scene, else (while the game's
// scenes are still to come) the renderer's sample.
int StartScene(const Options& o, World& world) {
  if (o.scene) return *o.scene;
  return world.resources().Exists("Scenes/0") ? 0 : kSampleScene;
}

const char* StateName(State s) {
  switch (s) {
    case State::MenuState: return "MenuState";
    case State::GameState: return "GameState";
    case State::MidfieldState: return "MidfieldState";
  }
  return "unknown";
}

// The script of a headless run, read whole before anything starts (its first lines may say
// the wall clock and the random root the run starts from). False after saying why.
bool ReadScript(const std::string& path, Script& script) {
  std::string text;
  if (!ReadFile(path, text)) {
    std::fprintf(stderr, "diamondgrove: cannot read the script %s\n", path.c_str());
    return false;
  }
  std::string error;
  if (!ParseScript(text, path, script, &error)) {
    std::fprintf(stderr, "diamondgrove: %s\n", error.c_str());
    return false;
  }
  return true;
}

int PlayScript(const Options& o, const Script& script, World& world, Renderer& renderer, ManualWallClock& clock,
               const KeyValueStore& store, const LogCapture& capture, const AdServices& ads, NetworkServices& network,
               SessionRecorder& recorder) {
  DriverHooks hooks;
  hooks.screenshotDir = o.screenshots;
  hooks.saveShot = [&](const std::string& file, std::string* why) {
    renderer.Draw(world, true);
    return renderer.SavePng(file, why);
  };
  hooks.clock = &clock;
  hooks.setBalance = [](int diamonds, double dollars) {
    PlayerService::Instance()->SetDiamondNum(diamonds);
    PlayerService::Instance()->SetPaypalNum(static_cast<float>(dollars));
  };
  hooks.store = &store;
  hooks.log = &capture;
  hooks.ads = ads.DriverHooks();
  hooks.gameState = []() -> std::string {
    GameManager* game = GameManager::Instance();
    return game ? StateName(game->stateMachine.CurState()) : "no game scene";
  };
  hooks.beforeFrame = [&network] { network.Settle(); };
  if (recorder.open()) hooks.recorder = &recorder;
  Driver driver(world, hooks);
  driver.Frame();  // the scene's first frame: Starts run, then the first picture
  renderer.Draw(world, true);
  log::Info("headless: first frame drawn");
  DriverResult result = driver.Run(script);
  if (!result.ok) {
    std::fprintf(stderr, "diamondgrove: %s\n", result.message.c_str());
    return kExitScriptFailed;
  }
  std::printf("script %s passed: %zu actions, %d frames\n", o.script.c_str(), script.actions.size(), result.framesRun);
  return 0;
}

int Run(const Options& o, const std::string& assetsRoot) {
  // Every line from here on is kept for the script's `expect log`.
  LogCapture capture;
  Settings settings = Settings::Defaults();
  std::string settingsReadFrom;
  if (!LoadSettings(o, settings, settingsReadFrom)) return kExitSetup;
  // Where the run starts: a script may say its wall clock and random root (a recording does);
  // otherwise a headless run starts on the current whole second (stamps are stored to the
  // second, so a start part-way through one would make the same script measure times away
  // that differ by up to a second from run to run) and a window at the current moment.
  Script script;
  if (o.headless && !ReadScript(o.script, script)) return kExitSetup;
  // Before anything that draws at random is made: a seeded run repeats its draws (and its
  // screenshots); --seed wins over the script's own line.
  if (std::optional<uint32_t> seed = o.seed ? o.seed : script.seed) RandomSeeds::Fix(*seed);
  const int64_t now = SystemWallClock().NowUnixMillis();
  const int64_t startMillis = script.startUnixMillis.value_or(o.headless ? now / 1000 * 1000 : now);
  SessionRecorder recorder;
  if (!o.record.empty()) {
    std::string error;
    if (!recorder.Open(o.record, startMillis, RandomSeeds::Root(), &error)) {
      std::fprintf(stderr, "diamondgrove: %s\n", error.c_str());
      return kExitSetup;
    }
    log::Info("recording the session into " + o.record);
  }

  std::string dataFolder = o.data.empty() ? settings.DataFolder() : o.data;
  std::error_code ec;
  std::filesystem::create_directories(dataFolder, ec);
  StartLog(o, settings, dataFolder);
  log::Info("settings: " + settingsReadFrom);
  for (const char* key : stored_key::kPlayersOwn) KeyValueStore::KeepValueOutOfLog(key);

  SdlSession sdl(o.headless);
  if (!sdl.ok()) {
    std::fprintf(stderr, "diamondgrove: %s\n", sdl.error().c_str());
    return kExitSetup;
  }
  MixerAudioPlayer audio(GameClips());
  std::unique_ptr<Haptics> haptics;
  if (o.headless) haptics = std::make_unique<RecordingHaptics>();
  else haptics = std::make_unique<SdlHaptics>();

  StoreStatus storeOpened = StoreStatus::Sound;
  std::unique_ptr<KeyValueStore> store = KeyValueStore::Open(dataFolder, &storeOpened);
  const std::string problem = store_notice::Sentence(storeOpened);
  if (!problem.empty()) log::Error("store: " + problem);
  if (store->heldByAnotherGame()) {
    // A second window on the same data folder: the player's game is open already. Playing
    // here would show none of their progress and keep nothing of what they do, so this one
    // says so and ends, and the first plays on.
    std::fprintf(stderr, "diamondgrove: %s (data folder %s)\n", problem.c_str(), dataFolder.c_str());
    if (!o.headless) SdlSession::ShowMessage(GameIdentity().productName, problem);
    return kExitSetup;
  }
  JsonLinesAnalytics analytics(dataFolder);

#ifdef DG_EMBEDDED_ACCOUNT_SERVER
  // No account server named: the game plays against one of its own, on this machine, in
  // the player's data folder, for as long as it runs.
  accountd::EmbeddedAccountServer ownServer;
  if (!settings.HasAccountServer()) StartOwnServer(settings, dataFolder, ownServer);
#endif

  Host host;
  host.store = store.get();
  host.storeOpened = storeOpened;
  host.audio = &audio;
  host.haptics = haptics.get();
  host.analytics = &analytics;
  InstallSettings(&settings);
  host.app = GameIdentity();
  host.version = ProgramVersion();
#ifndef NDEBUG
  host.debugBuild = true;
#endif
  host.keepScreenAwake = [] { SdlSession::KeepScreenAwake(); };
  host.wakeMainLoop = [] { WakeWindowLoop(); };
  AdServices ads = MakeAdServices(settings);
  ads.InstallInto(host);
  NetworkServices network(settings);
  network.InstallInto(host);
  ScopedHost installed(host);

  // Headless runs read a wall clock that only the script moves.
  ManualWallClock manualClock(startMillis);
  if (o.headless) clock::SetWall(&manualClock);

  RegisterWidgets();
  RegisterGameComponents();
  WireGameHooks();
  RegisterSampleComponents();
  int exitCode = 0;
  {
    World world(assetsRoot);
    log::Info("assets: " + world.assetsRoot());
    shown_language::Apply(world.assetsRoot());
    RendererOptions ro;
    ro.offscreen = o.headless;
    if (o.size) std::tie(ro.width, ro.height) = *o.size;
    ro.title = GameIdentity().productName;
    ro.iconSvg = world.resources().FilePath(kWindowIcon);
    std::string error;
    std::unique_ptr<Renderer> renderer = Renderer::Create(ro, &error);
    if (!renderer) {
      std::fprintf(stderr, "diamondgrove: %s%s\n", error.c_str(),
                   o.headless ? "" : " (no display? try --headless --script FILE)");
      exitCode = kExitSetup;
    } else {
      world.LoadScene(StartScene(o, world));
      if (o.headless) {
        exitCode = PlayScript(o, script, world, *renderer, manualClock, *store, capture, ads, network, recorder);
      } else {
        WindowInput input(world, *renderer);
        SystemWallClock wall;
        std::optional<WindowRecording> recording;
        if (recorder.open()) recording.emplace(world, input, recorder, wall, startMillis);
        long frames = RunWindowLoop(world, *renderer, input);
        const PaintStats& painted = renderer->paintStats();
        log::Info("window closed after " + std::to_string(frames) + " frames (" + std::to_string(painted.framesDrawn) +
                  " drawn, " + std::to_string(painted.framesSkipped) + " unchanged and not drawn)");
      }
      renderer.reset();
    }
  }
  recorder.Close();
  clock::SetWall(nullptr);
  InstallSettings(nullptr);
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  std::optional<dg::Options> options = dg::ParseArgs(args, &error);
  if (!options) {
    std::fprintf(stderr, "diamondgrove: %s\n%s", error.c_str(), dg::Usage());
    return kExitSetup;
  }
  if (options->help) {
    std::printf("%s", dg::Usage());
    return 0;
  }
  if (options->version) {
    std::printf("%s", dg::VersionLine());
    return 0;
  }
  return Run(*options, dg::InstalledAssetsRoot(dg::ExecutablePath(argv[0])));
}
