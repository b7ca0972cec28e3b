#pragma once
// What the fuzz targets share: a quiet log, a scratch file for readers that take a path,
// and a check that stops the run with a message when a property fails.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/log/log.h"

namespace dg::fuzz {

// Only errors reach the console: a fuzz run writes millions of warnings otherwise.
inline void QuietLog() { log::SetConsoleLevel(LogLevel::Error); }

// Stops the run (libFuzzer keeps the input) when `ok` is false.
inline void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

inline std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// A file in memory, rewritten for every input, for readers that only take a path. Its path
// is /proc/self/fd/N: no disk writes (which would cost a run most of its speed), and the
// same path in every run, so no random folder name reaches the reader's messages and
// comparisons (the fixed-seed pass then mutates the same way every time).
class ScratchFile {
 public:
  explicit ScratchFile(const char* name) : fd_(memfd_create(name, 0)) {
    if (fd_ < 0) {
      std::perror("memfd_create");
      std::abort();
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~ScratchFile() { close(fd_); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Replaces the contents with the bytes and returns the path.
  const std::string& Write(std::string_view bytes) {
    if (ftruncate(fd_, 0) != 0 || pwrite(fd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
      std::perror(path_.c_str());
      std::abort();
    }
    return path_;
  }

 private:
  int fd_;
  std::string path_;
};

}  // namespace dg::fuzz
