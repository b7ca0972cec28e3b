/*
 * Sends each line to the console, the optional rotating file and the live captures, all under the
 * one mutex of a process-wide LogState. With a flush delay set, lines below a warning wait in the
 * file's buffer until a background thread flushes them. That thread starts with the first positive
 * delay, sleeps on a condition variable that SetFileFlushDelay signals, and is joined by an exit
 * handler that writes out what is left.
 */
#include "platform/log/log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <thread>

namespace dg {
namespace {

struct LogState {
  std::mutex mutex;
  std::shared_ptr<spdlog::logger> console;
  std::shared_ptr<spdlog::logger> file;
  std::vector<LogCapture*> captures;
  // SetFileFlushDelay: the delay, and the thread that writes the waiting lines out.
  int flushDelayMillis = 0;
  // Started at most once, then kept for later delays; joinable() tells whether it exists.
  std::thread flusher;
  std::condition_variable flusherWake;
  // Set under the mutex by SetFileFlushDelay and cleared by the flusher, so a change made while
  // the flusher isn't waiting is still noticed.
  bool delayChanged = false;
  bool stopping = false;
};

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
  }
  return spdlog::level::info;
}

// The state is created on first use and never deleted, so code that logs during program exit still
// finds it.
LogState& State() {
  static LogState* state = [] {
    auto* s = new LogState();
    s->console = spdlog::stderr_color_mt("console");
    s->console->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    s->console->set_level(ToSpd(log::kDefaultConsoleLevel));
    return s;
  }();
  return *state;
}

// Called with the state's mutex held.
void ApplyFlushLevel(LogState& s) {
  // A flush writes the whole buffer, so with a delay a warning also carries out the lower lines
  // waiting before it.
  if (s.file) s.file->flush_on(s.flushDelayMillis > 0 ? spdlog::level::warn : spdlog::level::debug);
}

// Holds the mutex except while waiting, so a flush can't overlap a Write or a change of file.
void RunFlusher(LogState& s) {
  std::unique_lock lock(s.mutex);
  while (!s.stopping) {
    if (s.flushDelayMillis <= 0) {
      // With no delay there is nothing to time, so the thread sleeps until a new delay or the
      // stop.
      s.flusherWake.wait(lock, [&] { return s.stopping || s.delayChanged; });
    } else {
      // The deadline is worked out afresh each round: if 200 ms is replaced by 50 ms after 120 ms,
      // the wait ends early and the next one is due 50 ms later, at about 170 ms.
      const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(s.flushDelayMillis);
      s.flusherWake.wait_until(lock, due, [&] { return s.stopping || s.delayChanged; });
    }
    // A new delay counts from now; only a delay that ran out writes the lines.
    if (s.delayChanged) {
      s.delayChanged = false;
      continue;
    }
    if (!s.stopping && s.file) s.file->flush();
  }
}

// The lines still waiting reach the file when the program ends normally.
void StopFlusher() {
  LogState& s = State();
  {
    std::lock_guard lock(s.mutex);
    s.stopping = true;
  }
  s.flusherWake.notify_all();
  // Joined with the mutex released, because the flusher must take it again to leave its wait;
  // holding it here would deadlock.
  if (s.flusher.joinable()) s.flusher.join();
  std::lock_guard lock(s.mutex);
  if (s.file) s.file->flush();
}

}  // namespace

// Matches exactly and by case: "Warning" and "warn" both give nullopt.
std::optional<LogLevel> ParseLogLevel(std::string_view name) {
  if (name == "debug") return LogLevel::Debug;
  if (name == "info") return LogLevel::Info;
  if (name == "warning") return LogLevel::Warning;
  if (name == "error") return LogLevel::Error;
  return std::nullopt;
}

namespace log {

// One lock spans all outputs, so lines from several threads come in the same order in each.
void Write(LogLevel level, std::string_view line) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // The line is passed as an argument, not as the format, so braces in it are printed as they
  // stand.
  s.console->log(ToSpd(level), "{}", line);
  if (s.file) s.file->log(ToSpd(level), "{}", line);
  // Add takes the capture's own mutex while this one is held; a capture must not call back into
  // the log while holding its own.
  for (LogCapture* c : s.captures) c->Add(level, line);
}

void SetConsoleLevel(LogLevel level) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.console->set_level(ToSpd(level));
}

bool WillKeep(LogLevel level) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // A capture takes lines of every level, so a single live one is enough for true.
  return s.console->should_log(ToSpd(level)) || (s.file && s.file->should_log(ToSpd(level))) || !s.captures.empty();
}

LogLevel ChooseConsoleLevel(bool verbose, std::optional<LogLevel> asked, std::string_view settingsLevel) {
  if (verbose) return LogLevel::Debug;
  if (asked) return *asked;
  // An unknown name falls through to the default: "loud" gives Warning when neither verbose nor
  // asked is set.
  return ParseLogLevel(settingsLevel).value_or(kDefaultConsoleLevel);
}

bool SetFile(const std::string& path, FileRotation rotation, std::string* error) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // The old file is let go first, so a failed open leaves no file set rather than the earlier one.
  s.file.reset();
  if (path.empty()) return true;
  try {
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, std::max<std::size_t>(rotation.maxBytes, 1),
                                                                      rotation.keptFiles);
    // Built directly instead of through spdlog's registry, so the name "file" can be used again at
    // each call.
    s.file = std::make_shared<spdlog::logger>("file", std::move(sink));
    s.file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
    s.file->set_level(spdlog::level::debug);
    // Every line reaches the disk at once unless a delay was asked for: the file is what is
    // left to read after a crash.
    ApplyFlushLevel(s);
  } catch (const spdlog::spdlog_ex& e) {
    s.file.reset();
    if (error) *error = std::string("cannot open the log file ") + path + ": " + e.what();
    return false;
  }
  return true;
}

void SetFileFlushDelay(int millis) {
  LogState& s = State();
  {
    std::lock_guard lock(s.mutex);
    s.flushDelayMillis = std::max(millis, 0);
    s.delayChanged = true;
    ApplyFlushLevel(s);
    // Back to every line at once: the lines waiting go now, not with the next one.
    if (s.flushDelayMillis == 0 && s.file) s.file->flush();
    // A change back to 0 leaves the thread waiting for reuse, and once the exit handler has set
    // stopping no new one is started.
    if (!s.flusher.joinable() && s.flushDelayMillis > 0 && !s.stopping) {
      s.flusher = std::thread([&s] { RunFlusher(s); });
      std::atexit(StopFlusher);
    }
  }
  s.flusherWake.notify_all();
}

void FlushFile() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) s.file->flush();
}

}  // namespace log

LogCapture::LogCapture() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.captures.push_back(this);
}

LogCapture::~LogCapture() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // Write walks this list under the same mutex, so after the erase no thread can still be calling
  // Add on this object.
  s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

void LogCapture::Add(LogLevel level, std::string_view line) {
  std::lock_guard lock(mutex_);
  lines_.emplace_back(line);
  // Both vectors grow together under the lock; LevelOf relies on equal indexes.
  levels_.push_back(level);
}

std::vector<std::string> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

int LogCapture::Count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  // Counts lines, not occurrences: "a a" counts once for "a", and an empty text matches every
  // line.
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                        [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

std::optional<LogLevel> LogCapture::LevelOf(std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].find(text) != std::string::npos) return levels_[i];
  }
  return std::nullopt;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
  levels_.clear();
}

}  // namespace dg
