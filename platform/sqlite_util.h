#pragma once
// Small helpers over the SQLite C API used by the profile store.
#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace hd::sqlite_util {

// Owns a prepared statement.
struct Statement {
  sqlite3_stmt* s = nullptr;
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(s); }
};

// The connection's last error, with the operating system's reason for file errors.
std::string ErrorText(sqlite3* db);
// The file is not a database, or a damaged one.
bool IsDamage(int rc);
int Exec(sqlite3* db, const char* sql);
// Runs a single-value query; *out is left alone when there is no row.
int QueryInt(sqlite3* db, const char* sql, std::int64_t* out);

}  // namespace hd::sqlite_util
