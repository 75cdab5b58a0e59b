#pragma once
// Reading and writing the rows of the profile_values table.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/profile/profile_store.h"

namespace hd::profile_db {

// Reads every row into *values and returns an SQLite result code. Rows that do not fit (a
// wrong value type, an int out of 32-bit range, perhaps written by a newer version) are
// skipped with a warning naming where, and their keys go to *unusable: they stay in the file
// as they are and are never written.
int LoadRows(sqlite3* db, const std::string& where, ProfileStore::ValueMap* values,
             ProfileStore::KeySet* unusable);

using Row = std::pair<std::string_view, ProfileStore::Value>;
// All rows in one transaction. Returns an empty string on success, else what went wrong; the
// database is then unchanged.
std::string WriteRows(sqlite3* db, const std::vector<Row>& rows);

}  // namespace hd::profile_db
