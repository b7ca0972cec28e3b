/*
 * Renames a database file and its companions to a common new name, so that the old path is free
 * for a fresh store. The name is settled first, then the companions move, then the main file. A
 * failed rename moves back what had already moved and reports the reason through error, which must
 * not be null.
 */
#include "platform/drivers/store/damaged_store.h"

#include "platform/time/date_time.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace dg::store_detail {
namespace {

const char* const kCompanions[] = {"-wal", "-shm", "-journal"};

std::string Stamp() {
  DateTime now = DateTime::UtcNow();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", now.Year(), now.Month(), now.Day(), now.Hour(),
                now.Minute(), now.Second());
  return buf;
}

// Looks at the link itself, so a dangling symlink counts as existing. So does a path whose status
// cannot be determined, which makes FreeName go on to another name.
bool Exists(const std::string& p) {
  std::error_code ec;
  return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found;
}

// A base name none of whose companions exist yet.
std::string FreeName(const std::string& path) {
  const std::string base = path + ".damaged-" + Stamp();
  for (int n = 1;; ++n) {
    std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
    bool taken = Exists(candidate);
    for (const char* c : kCompanions) taken = taken || Exists(candidate + c);
    if (!taken) return candidate;
  }
}

}  // namespace

std::optional<std::string> SetAsideDamaged(const std::string& path, std::string* error) {
  const std::string target = FreeName(path);
  // Companions first: a fresh store must never start beside an old -wal, which SQLite
  // would replay into it.
  std::vector<std::pair<std::string, std::string>> moved;
  auto undo = [&] {
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) std::rename(it->second.c_str(), it->first.c_str());
  };
  for (const char* c : kCompanions) {
    std::string from = path + c, to = target + c;
    if (!Exists(from)) continue;
    if (std::rename(from.c_str(), to.c_str()) != 0) {
      *error = "cannot move " + from + " to " + to + ": " + std::strerror(errno);
      undo();
      return std::nullopt;
    }
    moved.emplace_back(from, to);
  }
  // A missing main file is no failure: the companions have still been moved, and the target name
  // is returned.
  if (Exists(path) && std::rename(path.c_str(), target.c_str()) != 0) {
    *error = "cannot move " + path + " to " + target + ": " + std::strerror(errno);
    undo();
    return std::nullopt;
  }
  return target;
}

}  // namespace dg::store_detail
