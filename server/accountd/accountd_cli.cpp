#include "accountd_cli.h"

#include <signal.h>
#include <sys/resource.h>

#include <optional>

#include "account_service.h"
#include "account_store.h"
#include "admin_socket.h"
#include "https_server.h"
#include "platform/log/log.h"
#include "server_settings.h"

namespace dg::accountd {
namespace {

constexpr const char* kUsage =
    "usage: diamondgrove-accountd --settings FILE [--log-level LEVEL | --verbose]\n"
    "       diamondgrove-accountd admin --settings FILE switch cash-out on|off\n"
    "       diamondgrove-accountd admin --settings FILE blacklist add|remove UID\n"
    "       diamondgrove-accountd admin --settings FILE force-version VERSION [URL]\n"
    "       diamondgrove-accountd admin --settings FILE show UID\n"
    "       diamondgrove-accountd --help | --version\n"
    "  --log-level LEVEL  the lowest level the terminal shows: debug, info, warning or error\n"
    "                     (default: the settings' log_level, else warning); the log file\n"
    "                     (log_file, else accountd.log beside the settings) keeps every line\n"
    "  --verbose          the terminal shows every line (--log-level debug)\n";

// How a serving run's terminal is set: by --verbose, --log-level or the settings.
struct ConsoleChoice {
  std::optional<LogLevel> level;
  bool verbose = false;
};

// Takes "--log-level LEVEL" and "--verbose" out of `args`; false with *why on a level that
// is not one, or on both given.
bool TakeConsoleChoice(std::vector<std::string>& args, ConsoleChoice& choice, std::string* why) {
  for (size_t i = 0; i < args.size();) {
    if (args[i] == "--verbose") {
      choice.verbose = true;
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (args[i] == "--log-level") {
      if (i + 1 >= args.size()) {
        *why = "--log-level needs a level (debug, info, warning or error)";
        return false;
      }
      choice.level = ParseLogLevel(args[i + 1]);
      if (!choice.level) {
        *why = "--log-level needs debug, info, warning or error, not \"" + args[i + 1] + "\"";
        return false;
      }
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    } else {
      ++i;
    }
  }
  if (choice.verbose && choice.level) {
    *why = "--verbose and --log-level choose the same thing: give one of them";
    return false;
  }
  return true;
}

// Takes "--settings FILE" out of `args`; nullopt with *why when it is missing or has no value.
std::optional<std::string> TakeSettingsPath(std::vector<std::string>& args, std::string* why) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--settings") {
      if (i + 1 >= args.size()) {
        *why = "--settings needs a file";
        return std::nullopt;
      }
      std::string path = args[i + 1];
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      return path;
    }
  }
  *why = "--settings FILE is missing (the server's settings)";
  return std::nullopt;
}

// What is wrong with the first of the arguments left over: an option the server does not
// know, or an argument it did not ask for.
std::string LeftOver(const std::vector<std::string>& args) {
  const std::string& first = args.front();
  if (first == "--help" || first == "-h" || first == "--version") return first + " is given alone";
  if (first.rfind('-', 0) == 0) return "unknown option \"" + first + "\"";
  return "unexpected argument \"" + first + "\"";
}

// What is wrong with an admin command (`args` after the settings): "" when it is one of
// the commands with the arguments it takes.
std::string AdminCommandFault(const std::vector<std::string>& args) {
  if (args.empty()) return "admin needs a command (switch, blacklist, force-version or show)";
  const std::string& command = args[0];
  const size_t n = args.size();
  if (command == "switch") {
    return n == 3 && args[1] == "cash-out" && (args[2] == "on" || args[2] == "off")
               ? ""
               : "admin switch: give cash-out on or cash-out off";
  }
  if (command == "blacklist") {
    return n == 3 && (args[1] == "add" || args[1] == "remove") ? "" : "admin blacklist: give add UID or remove UID";
  }
  if (command == "force-version") return n == 2 || n == 3 ? "" : "admin force-version: give VERSION [URL]";
  if (command == "show") return n == 2 ? "" : "admin show: give one UID";
  return "admin: unknown command \"" + command + "\"";
}

// The line saying what was wrong, then the usage.
int Usage(std::ostream& err, const std::string& why) {
  err << "diamondgrove-accountd: " << why << "\n" << kUsage;
  return 2;
}

// The terminal shows warnings and errors unless told otherwise; the log file keeps every line.
// With log_file "-" there is no file: every line goes to standard output, at the level the
// settings or the command line name.
void StartLog(const ServerSettings& settings, const ConsoleChoice& choice, std::ostream& err) {
  log::SetLineFormat(settings.jsonLog ? log::LineFormat::Json : log::LineFormat::Text);
  log::SetConsoleLevel(log::ChooseConsoleLevel(choice.verbose, choice.level, settings.logLevel));
  if (settings.logFile == "-") {
    log::SetConsoleToStandardOutput();
    return;
  }
  // Every request writes a line: they go to the file together, a few times a second, in
  // place of a write each. A warning or an error still goes at once, with the lines before it.
  log::SetFileFlushDelay(200);
  std::string error;
  if (log::SetFile(settings.logFile, settings.logRotation, &error)) {
    err << "accountd: the full log is in " << settings.logFile << "\n";
  } else {
    log::Warning("accountd: " + error + "; the log goes to the terminal only");
  }
}

// The store options a serving run takes from its settings.
StoreOptions StoreOptionsOf(const ServerSettings& settings) {
  StoreOptions options;
  options.switchPollMillis = settings.switchPollMillis;
  options.poolMax = settings.databasePoolMax;
  options.idleMillis = settings.databaseIdleSeconds * 1000;
  options.preparedStatements = settings.preparedStatements;
  options.pruneEveryMillis = 10000;
  // A server started while its database is away serves (failing every request, not ready)
  // and reaches it once it is there, instead of exiting and leaving a restart to its unit.
  options.waitForDatabase = true;
  return options;
}

// SIGHUP: the settings file read again, and what can change without a restart applied.
void Reload(const std::string& settingsPath, const ServerSettings& running, const ConsoleChoice& choice,
            HttpsServer& server, AccountService& service) {
  std::string error;
  const auto fresh = LoadServerSettings(settingsPath, &error);
  if (!fresh) {
    log::Error("accountd: reload refused, the settings in use stay: " + error);
    return;
  }
  if (!server.Reload(*fresh, &error)) {
    log::Error("accountd: reload refused, the settings in use stay: " + error);
    return;
  }
  service.SetApps(AppsOf(*fresh));
  log::SetConsoleLevel(log::ChooseConsoleLevel(choice.verbose, choice.level, fresh->logLevel));
  std::string later;
  const std::pair<const char*, bool> restartOnly[] = {
      {"port", fresh->port != running.port},
      {"address", fresh->address != running.address},
      {"database", fresh->databasePath != running.databasePath},
      {"io_threads", fresh->ioThreads != running.ioThreads},
      {"store_threads", fresh->storeThreads != running.storeThreads},
      {"log_file", fresh->logFile != running.logFile},
      {"log_format", fresh->jsonLog != running.jsonLog},
      {"request_deadline_ms", fresh->requestDeadlineMs != running.requestDeadlineMs},
      {"timestamp_window_seconds", fresh->timestampWindowSeconds != running.timestampWindowSeconds},
      {"cors_origins", fresh->corsOrigins != running.corsOrigins},
      {"database_pool_max", fresh->databasePoolMax != running.databasePoolMax},
      {"database_idle_seconds", fresh->databaseIdleSeconds != running.databaseIdleSeconds},
      {"database_prepared_statements", fresh->preparedStatements != running.preparedStatements},
      {"tls_ticket_key_file", fresh->ticketKeyPath != running.ticketKeyPath},
  };
  for (const auto& [key, changed] : restartOnly) {
    if (changed) later += std::string(later.empty() ? "" : ", ") + key;
  }
  log::Warning("accountd: settings reloaded from " + settingsPath + ": certificate and key, app keys (" +
               std::to_string(AppsOf(*fresh).size()) + "), log level, connection and registration limits" +
               (later.empty() ? std::string() : "; changed but kept until a restart: " + later));
}

// The admin command `args` (after the settings, its form checked) run against `store`: by
// the command line on a database no server holds, or by a running server for its callers.
int RunAdminCommand(AccountStore& store, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (const std::string fault = AdminCommandFault(args); !fault.empty()) return Usage(err, fault);
  const std::string& command = args[0];
  auto failed = [&](const std::string& what) {
    err << what << " (database " << store.path() << ": " << store.LastError() << ")\n";
    return 1;
  };
  // The account `uid`; when there is none, the reason is written to err and nullopt comes back.
  auto findAccount = [&](const std::string& uid) -> std::optional<Account> {
    bool readFailed = false;
    auto account = store.Find(uid, &readFailed);
    if (!account) {
      if (readFailed) failed("cannot read account " + uid);
      else err << "no account with uid " << uid << "\n";
    }
    return account;
  };

  if (command == "switch") {
    if (!store.SetCashOut(args[2] == "on")) return failed("cannot change the cash-out switch");
    out << "cash-out " << args[2] << " (has_not_global_draw " << (args[2] == "on" ? "false" : "true") << ")\n";
    return 0;
  }
  if (command == "blacklist") {
    if (!findAccount(args[2])) return 1;
    if (!store.SetBlackListed(args[2], args[1] == "add")) return failed("cannot change account " + args[2]);
    out << "uid " << args[2] << (args[1] == "add" ? " black-listed" : " no longer black-listed") << "\n";
    return 0;
  }
  if (command == "force-version") {
    ForceVersion force{args[1], args.size() == 3 ? args[2] : std::string()};
    if (force.version.empty()) force.url.clear();
    if (!store.SetForceVersion(force)) return failed("cannot change the forced version");
    if (force.version.empty()) {
      out << "no version forced\n";
    } else {
      out << "force version " << force.version << " (" << force.url << ")\n";
    }
    return 0;
  }
  const auto account = findAccount(args[1]);
  if (!account) return 1;
  out << "uid=" << account->uid << " black_listed=" << (account->blackListed ? 1 : 0) << " logins=" << account->logins
      << " userinfo_requests=" << account->userInfoRequests << "\n";
  return 0;
}

int Serve(const std::string& settingsPath, const ServerSettings& settings, const ConsoleChoice& choice,
          std::ostream& err) {
  // Block the signals this process answers before any thread starts (the log's, the
  // store's), so every thread inherits the mask and only the wait below receives them: a
  // thread without the mask would take a signal that comes while the wait is busy with the
  // one before, and die of it.
  sigset_t handled;
  sigemptyset(&handled);
  for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2}) {
    // A signal its parent ignored (nohup ignores SIGHUP) would be dropped before the wait
    // could take it.
    signal(number, SIG_DFL);
    sigaddset(&handled, number);
  }
  pthread_sigmask(SIG_BLOCK, &handled, nullptr);

  StartLog(settings, choice, err);
  // A client gone, or a closed standard output, is a failed write to report, not the end
  // of the process.
  signal(SIGPIPE, SIG_IGN);
  // A file that may not grow (a size limit, as a full disk) is a failed write to answer
  // with 1500, not the end of the process.
  signal(SIGXFSZ, SIG_IGN);
  std::string error;
  auto store = AccountStore::Open(settings.databasePath, &error, StoreOptionsOf(settings));
  if (!store) {
    err << error << "\n";
    return 1;
  }
  log::Info("accountd: database " + store->path());
  // Every idle or slow client holds a descriptor: allow as many as the system lets us.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  SystemWallClock clock;
  AccountService service(settings, *store, clock);
  HttpsServer server(settings, service);
  if (!server.Start(&error)) {
    err << error << "\n";
    return 1;
  }
  // The server holds its SQLite file alone: the admin commands reach it here instead.
  AdminSocket adminSocket;
  if (!IsPostgresUrl(settings.databasePath)) {
    if (adminSocket.Start(
            AdminSocketPath(settings.databasePath),
            [&store](const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
              return RunAdminCommand(*store, args, out, err);
            },
            &error)) {
      log::Info("accountd: admin commands reach this server at " + AdminSocketPath(settings.databasePath));
    } else {
      log::Error("accountd: " + error + "; admin commands cannot reach this server while it runs");
    }
  }
  for (;;) {
    int received = 0;
    sigwait(&handled, &received);
    if (received == SIGHUP) {
      Reload(settingsPath, settings, choice, server, service);
    } else if (received == SIGUSR1 || received == SIGUSR2) {
      log::Warning(std::string("accountd: ") + (received == SIGUSR1 ? "SIGUSR1" : "SIGUSR2") +
                   " means nothing to this server; ignored (SIGHUP reloads the settings)");
    } else {
      break;
    }
  }
  // First the balancer is told (GET /readyz fails) while everything is still served, for
  // the grace period; a second stop signal ends it early.
  if (settings.drainGraceMs > 0) {
    server.BeginDrain();
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    const timespec grace{static_cast<time_t>(settings.drainGraceMs / 1000),
                         static_cast<long>(settings.drainGraceMs % 1000) * 1000000L};
    sigtimedwait(&stopSignals, nullptr, &grace);
  }
  // Stop drains: no new connections, the handshakes and requests under way answered, then exit 0.
  log::Info("accountd: stopping");
  server.Stop();
  return 0;
}

}  // namespace

int RunAdmin(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  std::vector<std::string> args = arguments;
  std::string why;
  const std::optional<std::string> settingsPath = TakeSettingsPath(args, &why);
  if (!settingsPath) return Usage(err, "admin: " + why);
  if (const std::string fault = AdminCommandFault(args); !fault.empty()) return Usage(err, fault);
  std::string error;
  const auto settings = LoadServerSettings(*settingsPath, &error);
  if (!settings) {
    err << error << "\n";
    return 1;
  }
  // A running server holds its SQLite file alone: the command is run by that server.
  if (!IsPostgresUrl(settings->databasePath)) {
    if (const auto code = AskRunningServer(AdminSocketPath(settings->databasePath), args, out, err)) return *code;
  }
  auto store = AccountStore::Open(settings->databasePath, &error);
  if (!store) {
    err << error << "\n";
    return 1;
  }
  return RunAdminCommand(*store, args, out, err);
}

int RunAccountd(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    out << "diamondgrove-accountd " << DG_VERSION << "\n";
    return 0;
  }
  if (!arguments.empty() && arguments[0] == "admin") {
    return RunAdmin(std::vector<std::string>(arguments.begin() + 1, arguments.end()), out, err);
  }
  std::vector<std::string> args = arguments;
  ConsoleChoice console;
  std::string why;
  if (!TakeConsoleChoice(args, console, &why)) return Usage(err, why);
  // An option it does not know is named before a missing --settings.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--settings") ++i;  // its value may start with '-'
    else if (args[i].rfind('-', 0) == 0) return Usage(err, LeftOver({args[i]}));
  }
  const std::optional<std::string> settingsPath = TakeSettingsPath(args, &why);
  if (!settingsPath) return Usage(err, why);
  if (!args.empty()) return Usage(err, LeftOver(args));
  std::string error;
  const auto settings = LoadServerSettings(*settingsPath, &error);
  if (!settings) {
    err << error << "\n";
    return 1;
  }
  return Serve(*settingsPath, *settings, console, err);
}

}  // namespace dg::accountd
