#include "accountd_cli.h"

#include <signal.h>
#include <sys/resource.h>

#include <optional>

#include "account_service.h"
#include "account_store.h"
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
  if (first.rfind("-", 0) == 0) return "unknown option \"" + first + "\"";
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
void StartLog(const ServerSettings& settings, const ConsoleChoice& choice, std::ostream& err) {
  log::SetConsoleLevel(log::ChooseConsoleLevel(choice.verbose, choice.level, settings.logLevel));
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

int Serve(const ServerSettings& settings, const ConsoleChoice& choice, std::ostream& err) {
  StartLog(settings, choice, err);
  std::string error;
  StoreOptions storeOptions;
  storeOptions.switchPollMillis = settings.switchPollMillis;
  auto store = AccountStore::Open(settings.databasePath, &error, storeOptions);
  if (!store) {
    err << error << "\n";
    return 1;
  }
  log::Info("accountd: database " + store->path());
  // Block the stop signals before any thread starts, so every thread inherits the mask
  // and only the wait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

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
  int received = 0;
  sigwait(&stopSignals, &received);
  // Stop drains: no new connections, the requests under way answered, then exit 0.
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
  auto store = AccountStore::Open(settings->databasePath, &error);
  if (!store) {
    err << error << "\n";
    return 1;
  }
  const std::string& command = args[0];
  auto failed = [&](const std::string& what) {
    err << what << " (database " << store->path() << ": " << store->LastError() << ")\n";
    return 1;
  };
  // The account `uid`; when there is none, the reason is written to err and nullopt comes back.
  auto findAccount = [&](const std::string& uid) -> std::optional<Account> {
    bool readFailed = false;
    auto account = store->Find(uid, &readFailed);
    if (!account) {
      if (readFailed) failed("cannot read account " + uid);
      else err << "no account with uid " << uid << "\n";
    }
    return account;
  };

  if (command == "switch") {
    if (!store->SetCashOut(args[2] == "on")) return failed("cannot change the cash-out switch");
    out << "cash-out " << args[2] << " (has_not_global_draw " << (args[2] == "on" ? "false" : "true") << ")\n";
    return 0;
  }
  if (command == "blacklist") {
    if (!findAccount(args[2])) return 1;
    if (!store->SetBlackListed(args[2], args[1] == "add")) return failed("cannot change account " + args[2]);
    out << "uid " << args[2] << (args[1] == "add" ? " black-listed" : " no longer black-listed") << "\n";
    return 0;
  }
  if (command == "force-version") {
    ForceVersion force{args[1], args.size() == 3 ? args[2] : std::string()};
    if (force.version.empty()) force.url.clear();
    if (!store->SetForceVersion(force)) return failed("cannot change the forced version");
    if (force.version.empty()) {
      out << "no version forced\n";
    } else {
      out << "force version " << force.version << " (" << force.url << ")\n";
    }
    return 0;
  }
  if (command == "show") {
    const auto account = findAccount(args[1]);
    if (!account) return 1;
    out << "uid=" << account->uid << " black_listed=" << (account->blackListed ? 1 : 0) << " logins=" << account->logins
        << " userinfo_requests=" << account->userInfoRequests << "\n";
    return 0;
  }
  return Usage(err, AdminCommandFault(args));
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
    else if (args[i].rfind("-", 0) == 0) return Usage(err, LeftOver({args[i]}));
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
  return Serve(*settings, console, err);
}

}  // namespace dg::accountd
