#pragma once
// Reading and writing the rows of the profile_values table.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/profile/profile_store.h"

struct sqlite3_stmt;

namespace hd::profile_db {

// Reads every row into *values and returns an SQLite result code. Rows that do not fit (a
// wrong value type, an int out of 32-bit range, perhaps written by a newer version) are
// skipped with a warning naming where, and their keys go to *unusable: they stay in the file
// as they are and are never written.
int LoadRows(sqlite3* db, const std::string& where, ProfileStore::ValueMap* values,
             ProfileStore::KeySet* unusable);

using Row = std::pair<std::string_view, ProfileStore::Value>;

// Writes rows to one connection. A commit runs every frame that changed a key, so its
// statements are prepared on first use and kept until the writer goes (before the connection).
class RowWriter {
 public:
  explicit RowWriter(sqlite3* db) : db_(db) {}
  ~RowWriter();
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;

  // All rows in one transaction. Returns an empty string on success, else what went wrong;
  // the database is then unchanged.
  std::string Write(const std::vector<Row>& rows);

 private:
  // Prepares once, steps, resets; returns what went wrong, or an empty string.
  std::string Run(sqlite3_stmt*& st, const char* sql);
  sqlite3* db_;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
};

}  // namespace hd::profile_db
