#pragma once
// The game's levelled log. Lines are UTF-8 and kept byte-exact (many are Chinese);
// tests read them back through a LogCapture.
//
// Two outputs: the console (stderr) shows what a person needs — warnings and errors unless
// told otherwise — and a log file, when one is set, keeps every line, rotated by size so it
// never grows without bound.
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dg {

enum class LogLevel { Debug, Info, Warning, Error };

// "debug", "info", "warning" or "error"; nullopt for anything else.
std::optional<LogLevel> ParseLogLevel(std::string_view name);

namespace log {
void Write(LogLevel level, std::string_view line);
inline void Debug(std::string_view line) { Write(LogLevel::Debug, line); }
inline void Info(std::string_view line) { Write(LogLevel::Info, line); }
inline void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
inline void Error(std::string_view line) { Write(LogLevel::Error, line); }

// The console shows warnings and errors until this is called.
constexpr LogLevel kDefaultConsoleLevel = LogLevel::Warning;
// Lines below this level are dropped from the console (the file and captures still see them all).
void SetConsoleLevel(LogLevel level);
// The console's level for a run of a program: everything when verbose, else the level asked
// for on its command line, else the one its settings name, else kDefaultConsoleLevel.
LogLevel ChooseConsoleLevel(bool verbose, std::optional<LogLevel> asked, std::string_view settingsLevel);

// The log file: it grows to maxBytes, then becomes PATH.1 (PATH.1 becomes PATH.2 …) and a
// fresh PATH starts; keptFiles such older files are kept, the oldest dropped.
struct FileRotation {
  std::size_t maxBytes = 5 * 1024 * 1024;
  std::size_t keptFiles = 3;
};
// How lines look: text for a person ("[time] [level] line"), or one JSON object a line
// ({"time": UTC ISO 8601, "level", "msg"}) for a log collector.
enum class LineFormat { Text, Json };
void SetLineFormat(LineFormat format);
// The console's lines go to standard output instead of standard error (a container's
// runtime keeps that stream, and nothing else).
void SetConsoleToStandardOutput();

// Also write every line, of every level, to this file, appending to what it holds (empty
// path: stop). False, with *error saying why, when the file cannot be opened; the console
// then carries on alone.
bool SetFile(const std::string& path, FileRotation rotation = {}, std::string* error = nullptr);
// How soon a line below a warning reaches the log file. 0 (the default): at once, so the file
// is all that was written even after a crash. More: the lines are buffered and written
// together within that many milliseconds; a warning or an error still reaches the file at
// once, with every line before it, and the lines waiting are written at exit (a crash may
// lose the last of them). For a busy server whose every request writes a line.
void SetFileFlushDelay(int millis);
// Writes the lines waiting for the file now.
void FlushFile();
// Whether a line of `level` would be kept anywhere (console, file or a capture), so that a
// caller can skip composing a costly line nobody reads.
bool WillKeep(LogLevel level);
}  // namespace log

// Records every line written while it lives. Safe to use from several threads.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> Lines() const;
  bool Contains(std::string_view text) const;
  int Count(std::string_view text) const;
  // The level of the first line holding text; nullopt when none does.
  std::optional<LogLevel> LevelOf(std::string_view text) const;
  void Clear();

  // Internal: called by the log for every line.
  void Add(LogLevel level, std::string_view line);

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::vector<LogLevel> levels_;
};

}  // namespace dg
