#pragma once
// The layout of the store's file and the steps that bring an older file up to date.
#include <sqlite3.h>

#include <string>

namespace dg::store_detail {

// The type tag kept beside every value. These numbers are on players' devices: never
// renumber them; a new type takes a new number.
enum class StoredType : int { Int = 1, Float = 2, Text = 3 };

// The newest layout this game knows; PRAGMA user_version of a current file.
int LatestSchemaVersion();

// Runs every layout step newer than `fromVersion`, each with its version stamp in one
// transaction. False with SQLite's result code in *rc and its message in *error.
bool UpgradeSchema(sqlite3* db, int fromVersion, int* rc, std::string* error);

}  // namespace dg::store_detail
