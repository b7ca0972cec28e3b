#pragma once
// Setting a damaged store file aside so that a fresh one can start without losing it.
#include <optional>
#include <string>

namespace dg::store_detail {

// Moves `path` and its SQLite companions (-wal, -shm, -journal) to
// path + ".damaged-YYYYMMDD-HHMMSS" (UTC now, then "-2", "-3"… while that name is taken).
// Never overwrites an existing file. The new name of the main file, or nullopt with the
// reason in *error (then nothing is left half-moved where that can be helped).
std::optional<std::string> SetAsideDamaged(const std::string& path, std::string* error);

}  // namespace dg::store_detail
