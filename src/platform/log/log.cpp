/*
 * Sends each log line to a console logger, to a rotating file when one is set, and to every live
 * LogCapture. All of them hang on one shared state whose mutex is held for the whole of a write,
 * so the outputs see the lines in the same order. With a flush delay, a background thread writes
 * the file's waiting lines out from time to time, and an exit handler stops it and flushes once
 * more.
 */
#include "platform/log/log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <thread>

namespace dg {
namespace {

// The mutex guards the settings, loggers and capture list. `file` is null while no log file is
// set, and `captures` borrows its pointers: each capture adds and removes itself.
struct LogState {
  std::mutex mutex;
  std::shared_ptr<spdlog::logger> console;
  std::shared_ptr<spdlog::logger> file;
  std::vector<LogCapture*> captures;
  // SetFileFlushDelay: the delay, and the thread that writes the waiting lines out.
  int flushDelayMillis = 0;
  std::thread flusher;
  std::condition_variable flusherWake;
  // Set with every new delay and cleared by the flusher. Being part of the wait condition, it
  // keeps a change made while the flusher is not waiting from being missed.
  bool delayChanged = false;
  bool stopping = false;
  log::LineFormat format = log::LineFormat::Text;
};

constexpr const char* kConsolePattern = "[%H:%M:%S.%e] [%^%l%$] %v";
constexpr const char* kFilePattern = "[%Y-%m-%d %H:%M:%S.%e] [%l] %v";
// The line itself arrives as a JSON string already (JsonText).
constexpr const char* kJsonPattern = "{\"time\":\"%Y-%m-%dT%H:%M:%S.%eZ\",\"level\":\"%l\",\"msg\":%v}";

// `line` as a JSON string: quotes, backslashes and control characters escaped, the rest
// (UTF-8) as it is.
std::string JsonText(std::string_view line) {
  std::string out = "\"";
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

// Called with the state's mutex held.
void ApplyPatterns(LogState& s) {
  const bool json = s.format == log::LineFormat::Json;
  // The JSON pattern ends its time in Z, so it has to be formatted in UTC; the text patterns use
  // local time.
  s.console->set_pattern(json ? kJsonPattern : kConsolePattern,
                         json ? spdlog::pattern_time_type::utc : spdlog::pattern_time_type::local);
  if (s.file) {
    s.file->set_pattern(json ? kJsonPattern : kFilePattern,
                        json ? spdlog::pattern_time_type::utc : spdlog::pattern_time_type::local);
  }
}

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
  }
  return spdlog::level::info;
}

// Built at the first call and never deleted, so StopFlusher and lines logged during static
// destruction still find it.
LogState& State() {
  static LogState* state = [] {
    auto* s = new LogState();
    s->console = spdlog::stderr_color_mt("console");
    s->console->set_pattern(kConsolePattern);
    s->console->set_level(ToSpd(log::kDefaultConsoleLevel));
    return s;
  }();
  return *state;
}

// Called with the state's mutex held.
void ApplyFlushLevel(LogState& s) {
  // With a delay, warnings and errors still flush at once, and only debug and info lines wait.
  if (s.file) s.file->flush_on(s.flushDelayMillis > 0 ? spdlog::level::warn : spdlog::level::debug);
}

// The flusher thread's body. It holds the mutex except while waiting, so a flush never overlaps a
// write or a change of file.
void RunFlusher(LogState& s) {
  std::unique_lock lock(s.mutex);
  while (!s.stopping) {
    if (s.flushDelayMillis <= 0) {
      s.flusherWake.wait(lock, [&] { return s.stopping || s.delayChanged; });
    } else {
      // The due time is fixed before the wait, so a spurious wake-up does not extend it. If a
      // delay of 200 replaces one of 500 after 300 ms, the next flush is due 200 ms after the
      // change.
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
  // The join comes after the mutex is released: the flusher needs it to wake up and see
  // `stopping`.
  if (s.flusher.joinable()) s.flusher.join();
  std::lock_guard lock(s.mutex);
  if (s.file) s.file->flush();
}

}  // namespace

// Names match exactly, in lower case: "warn" and "Info" give nullopt.
std::optional<LogLevel> ParseLogLevel(std::string_view name) {
  if (name == "debug") return LogLevel::Debug;
  if (name == "info") return LogLevel::Info;
  if (name == "warning") return LogLevel::Warning;
  if (name == "error") return LogLevel::Error;
  return std::nullopt;
}

namespace log {

void Write(LogLevel level, std::string_view line) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.format == LineFormat::Json) {
    const std::string text = JsonText(line);
    // The text goes in as an argument, not as the format, so braces in a line are printed as they
    // are.
    s.console->log(ToSpd(level), "{}", text);
    if (s.file) s.file->log(ToSpd(level), "{}", text);
  } else {
    s.console->log(ToSpd(level), "{}", line);
    if (s.file) s.file->log(ToSpd(level), "{}", line);
  }
  // Captures get the raw line, whatever the level or format. Add takes the capture's own mutex
  // inside this one, so code holding a capture's mutex must not log.
  for (LogCapture* c : s.captures) c->Add(level, line);
}

void SetLineFormat(LineFormat format) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.format = format;
  ApplyPatterns(s);
}

void SetConsoleToStandardOutput() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // A new logger starts with spdlog's own level and pattern, so the level is carried over and the
  // patterns are applied again.
  const auto level = s.console->level();
  s.console = std::make_shared<spdlog::logger>("console", std::make_shared<spdlog::sinks::stdout_sink_mt>());
  s.console->set_level(level);
  ApplyPatterns(s);
}

void SetConsoleLevel(LogLevel level) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.console->set_level(ToSpd(level));
}

bool WillKeep(LogLevel level) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // A live capture takes every level, so its presence alone makes the answer true.
  return s.console->should_log(ToSpd(level)) || (s.file && s.file->should_log(ToSpd(level))) || !s.captures.empty();
}

LogLevel ChooseConsoleLevel(bool verbose, std::optional<LogLevel> asked, std::string_view settingsLevel) {
  if (verbose) return LogLevel::Debug;
  if (asked) return *asked;
  // The settings count only when neither `verbose` nor `asked` decides; an unknown name there
  // falls back to the default level.
  return ParseLogLevel(settingsLevel).value_or(kDefaultConsoleLevel);
}

bool SetFile(const std::string& path, FileRotation rotation, std::string* error) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // The old file is let go before the new one is opened, so after a failure there is no file
  // logger, and an empty path simply turns file logging off.
  s.file.reset();
  if (path.empty()) return true;
  try {
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
        path, std::max<std::size_t>(rotation.maxBytes, 1), rotation.keptFiles);
    s.file = std::make_shared<spdlog::logger>("file", std::move(sink));
    ApplyPatterns(s);
    // A new logger would drop debug lines; the file keeps them whatever the console's level is.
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
    // The thread starts with the first positive delay and then stays: a later 0 only puts it to
    // sleep until the next change. The exit handler is therefore registered once too.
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

// Once the destructor has the state's mutex no Write is inside Add, and after the removal none can
// reach this capture.
LogCapture::~LogCapture() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

void LogCapture::Add(LogLevel level, std::string_view line) {
  std::lock_guard lock(mutex_);
  // Both lists grow under one lock, so levels_[i] belongs to lines_[i]; LevelOf relies on that.
  lines_.emplace_back(line);
  levels_.push_back(level);
}

std::vector<std::string> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

// Counts lines, not occurrences: a line holding the text twice adds 1. An empty text matches every
// line.
int LogCapture::Count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                        [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

std::optional<LogLevel> LogCapture::LevelOf(std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < lines_.size(); ++i) {
    // The earliest matching line decides, even if later ones have another level.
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
