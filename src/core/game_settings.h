#pragma once
// The game's settings: one TOML file read at start-up (config/example.toml documents
// every key) through the engine's settings reader. Everything that differs between builds
// or installs lives here, never in code: server address and credentials, ad placements,
// the simulated ad network, the data folder. The defaults below are what a key that the
// file leaves out gets. The program reads them once and installs them for the game's
// components (InstallSettings); they read them through GameConfig().
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/log/log.h"

namespace dg {

struct Settings {
  struct Account {
    // The account server; https only. Empty: none is configured, and the game plays against
    // an account server of its own on this machine (the program brings it up).
    std::string base_url;
    std::string app_key;
    std::string secret;     // signs requests; never logged
    std::string ca_bundle;  // PEM file of trusted roots; empty: the system's
    int connect_timeout_seconds = 10;
    int request_timeout_seconds = 30;
    int64_t max_body_bytes = 1048576;  // a larger answer is refused
    std::string version;               // sent with every request; empty: the program's own (the build's)
    friend bool operator==(const Account&, const Account&) = default;
  };
  struct Network {
    // Asked over HTTPS at start-up to see that the device is online. Empty (or the account
    // server's host): the account server's /healthz; no third party hears from the player.
    std::string reachability_host;
    int ping_timeout_seconds = 7;
    friend bool operator==(const Network&, const Network&) = default;
  };
  struct SimulatedFormat {
    double fill_rate = 1.0;        // share of loads that get an ad, 0..1
    double latency_seconds = 1.0;  // how long a load takes
    friend bool operator==(const SimulatedFormat&, const SimulatedFormat&) = default;
  };
  struct SimulatedAds {
    SimulatedFormat rewarded, interstitial, banner, native;
    double video_seconds = 15.0;      // length of a simulated video
    bool reward_before_close = true;  // the reward event comes before the close event
    friend bool operator==(const SimulatedAds&, const SimulatedAds&) = default;
  };
  struct Ads {
    std::string mediation_app_id;
    std::string mediation_app_key;
    std::string rewarded_placement;
    std::string interstitial_placement;
    std::string banner_placement;
    std::string native_placement;
    std::string region = "US";
    // The custom-data entry and channel labels handed to the mediation SDK at start.
    std::string custom_data_key = "test_key";
    std::string custom_data_value = "test_value";
    std::string channel = "test_channel";
    std::string sub_channel = "test_sub_channel";
    SimulatedAds simulated;
    friend bool operator==(const Ads&, const Ads&) = default;
  };
  struct Analytics {
    std::string app_key;
    std::string channel = "DiamondGrove";
    friend bool operator==(const Analytics&, const Analytics&) = default;
  };
  struct Data {
    std::string folder;  // empty: the platform's user data folder (see DataFolder)
    friend bool operator==(const Data&, const Data&) = default;
  };
  struct Log {
    // The terminal's lowest level: debug, info, warning or error. People see what needs them;
    // the log file keeps every line.
    std::string level = "warning";
    std::string file;  // the log file; empty: diamondgrove.log in the state folder (or --data)
    // The size at which the file rotates, and how many older files are kept beside it.
    std::size_t max_bytes = log::FileRotation{}.maxBytes;
    std::size_t kept_files = log::FileRotation{}.keptFiles;
    friend bool operator==(const Log&, const Log&) = default;
  };
  struct Game {
    bool debug = false;  // shows the developer panels (ad test panel and the like)
    friend bool operator==(const Game&, const Game&) = default;
  };

  Account account;
  Network network;
  Ads ads;
  Analytics analytics;
  Data data;
  Log log;
  Game game;
  friend bool operator==(const Settings&, const Settings&) = default;

  static Settings Defaults() { return Settings{}; }

  // True when the settings name an account server (account.base_url).
  bool HasAccountServer() const { return !account.base_url.empty(); }

  // Reads the file at path over the defaults. A key the game does not know is logged as a
  // warning naming table.key, the file and the line, and ignored. A file that is not valid
  // TOML, or a value of the wrong type or out of range, gives nullopt with *error naming
  // the file, the line and the key (and what was expected); every such fault is listed.
  static std::optional<Settings> Load(const std::string& path, std::string* error);

  // The folder for the store and other per-install files: data.folder when set (a leading
  // "~/" is the home folder), else $XDG_DATA_HOME/diamondgrove, else
  // ~/.local/share/diamondgrove (and ./diamondgrove-data when there is no home at all);
  // the folder name is the game's (GameIdentity).
  std::string DataFolder() const;
};

// The settings the program installed (the caller keeps them alive); nullptr until then and
// after InstallSettings(nullptr).
void InstallSettings(const Settings* settings);
const Settings* InstalledSettings();
// The installed settings. None installed is a set-up mistake: the program stops with a
// message saying so.
const Settings& GameConfig();

}  // namespace dg
