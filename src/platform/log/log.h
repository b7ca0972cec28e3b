#pragma once
// The game's levelled log. Lines are UTF-8 and kept byte-exact (many are Chinese);
// tests read them back through a LogCapture.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace dg {

enum class LogLevel { Debug, Info, Warning, Error };

namespace log {
void Write(LogLevel level, std::string_view line);
inline void Debug(std::string_view line) { Write(LogLevel::Debug, line); }
inline void Info(std::string_view line) { Write(LogLevel::Info, line); }
inline void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
inline void Error(std::string_view line) { Write(LogLevel::Error, line); }

// Lines below this level are dropped from the console (captures still see them all).
void SetConsoleLevel(LogLevel level);
// Whether a line of `level` would be kept anywhere (console, file or a capture), so that a
// caller can skip composing a costly line nobody reads.
bool WillKeep(LogLevel level);
// Also write every line to this file (empty path: stop).
void SetFile(const std::string& path);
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
  void Clear();

  // Internal: called by the log for every line.
  void Add(LogLevel level, std::string_view line);

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace dg
