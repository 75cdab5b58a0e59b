#pragma once
// Small helpers over the SQLite C API used by the profile store and the analytics file.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/profile/profile_store.h"

namespace hd::sqlite_util {

// The journal of the profile and the analytics file. WAL on the desktop (see Prepare in
// profile_database.cpp). A browser keeps the data folder by copying its files into IndexedDB
// between frames: there the rollback journal, which leaves every commit complete in the main
// file and deletes the journal when it ends, makes the main file the whole profile on its
// own; a copy of a WAL database is only whole with the -wal and -shm of the same instant.
#ifdef __EMSCRIPTEN__
inline constexpr const char* kJournalModeSql = "PRAGMA journal_mode = DELETE";
#else
inline constexpr const char* kJournalModeSql = "PRAGMA journal_mode = WAL";
#endif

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

// Opens a connection with extended result codes and a short busy wait, and with
// checkpoint-on-close off: until a file is known to be ours, closing must not write a
// leftover log into it. Null with *error set on failure.
SqlitePtr Connect(const std::string& name, int flags, std::string* error);
std::string Quoted(const std::filesystem::path& p);
// Makes the folder of a database file and checks that the path can hold one. what names
// the file in messages ("profile", "analytics"). Empty when the path is usable.
std::string PrepareFilePath(const std::filesystem::path& path, const std::string& what);

}  // namespace hd::sqlite_util
