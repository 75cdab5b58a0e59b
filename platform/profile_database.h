#pragma once
// The SQLite side of the profile store: recognising the file, creating or migrating its
// table, loading every value, and writing a batch of values in one transaction.
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/profile_store.h"

namespace hd::profile_db {

struct Opened {
  SqlitePtr db;  // null on failure
  ProfileStore::ValueMap values;
  std::string error;
};

// Opens the profile file, moving an unreadable one aside first (see ProfileStore::Open).
Opened OpenFile(const std::filesystem::path& path);
Opened OpenMemory();

using Row = std::pair<std::string_view, ProfileStore::Value>;
// All rows in one transaction. Returns an empty string on success, else what went wrong; the
// database is then unchanged.
std::string WriteRows(sqlite3* db, const std::vector<Row>& rows);

}  // namespace hd::profile_db
