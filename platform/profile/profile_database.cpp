#include "platform/profile/profile_database.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <iterator>
#include <system_error>

#include "platform/core/log.h"
#include "platform/profile/profile_inspect.h"
#include "platform/profile/profile_path.h"
#include "platform/profile/profile_rows.h"
#include "platform/profile/sqlite_util.h"

namespace hd::profile_db {
namespace fs = std::filesystem;

namespace {

using sqlite_util::Connect;
using sqlite_util::ErrorText;
using sqlite_util::Exec;
using sqlite_util::Quoted;

// Layout steps: kMigrations[v] takes a database from user_version v to v + 1.
constexpr const char* kMigrations[] = {
    // Keys are BLOBs so any byte string round-trips and sorts by bytes. value holds an
    // INTEGER for "int", a REAL for "float" (a double holds every float exactly), or NULL for
    // a float NaN.
    "CREATE TABLE IF NOT EXISTS profile_values ("
    "  key BLOB PRIMARY KEY NOT NULL,"
    "  type TEXT NOT NULL CHECK (type IN ('int', 'float')),"
    "  value) WITHOUT ROWID",
};
static_assert(std::size(kMigrations) == kProfileSchemaVersion);

// Makes the connection ready to write: journal, then any missing layout steps.
std::string Prepare(sqlite3* db, const Verdict& v) {
  // WAL: a commit is appended to the log and only counts once its commit frame is complete,
  // so a process killed at any instant leaves exactly the last committed frame, never part
  // of one. synchronous=NORMAL skips the per-commit fsync (WAL syncs at checkpoints): a
  // killed process loses nothing that was committed, because the data is in the OS cache;
  // only a power cut may drop the last few commits, and still never tears one. FULL would
  // fsync on every frame that wrote something, which is far too slow on phone flash.
  // If the file system cannot do WAL the rollback journal stays, which is just as atomic.
  if (Exec(db, sqlite_util::kJournalModeSql) != SQLITE_OK ||
      Exec(db, "PRAGMA synchronous = NORMAL") != SQLITE_OK) {
    return ErrorText(db);
  }
  const bool needs_layout = v.user_version < kProfileSchemaVersion || !v.has_table;
  const bool needs_id = v.application_id != kProfileApplicationId;
  if (!needs_layout && !needs_id) return {};
  if (Exec(db, "BEGIN IMMEDIATE") != SQLITE_OK) return ErrorText(db);
  std::string error;
  std::int64_t from = v.has_table ? v.user_version : 0;
  if (from > kProfileSchemaVersion) from = kProfileSchemaVersion;  // newer: leave it as it is
  for (std::int64_t step = from; step < kProfileSchemaVersion && error.empty(); ++step) {
    if (Exec(db, kMigrations[step]) != SQLITE_OK) error = ErrorText(db);
  }
  if (error.empty() && v.user_version < kProfileSchemaVersion) {
    const std::string sql = "PRAGMA user_version = " + std::to_string(kProfileSchemaVersion);
    if (Exec(db, sql.c_str()) != SQLITE_OK) error = ErrorText(db);
  }
  if (error.empty() && needs_id) {
    const std::string sql = "PRAGMA application_id = " + std::to_string(kProfileApplicationId);
    if (Exec(db, sql.c_str()) != SQLITE_OK) error = ErrorText(db);
  }
  if (error.empty() && Exec(db, "COMMIT") != SQLITE_OK) error = ErrorText(db);
  if (!error.empty() && !sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
  return error;
}

}  // namespace

Opened OpenFile(const fs::path& path) {
  Opened out;
  const std::string where = Quoted(path);
  out.error = sqlite_util::PrepareFilePath(path, "profile");
  if (!out.error.empty()) return out;
  // The second round opens the fresh file that replaces one moved aside.
  for (int round = 0; round < 2; ++round) {
    std::string error;
    SqlitePtr db = Connect(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &error);
    if (!db) {
      out.error = "cannot open profile " + where + ": " + error;
      return out;
    }
    Verdict v = Inspect(db.get());
    if (v.kind == FileKind::kOurs && v.has_table) {
      const int rc = LoadRows(db.get(), where, &out.values);
      if (rc != SQLITE_OK) {
        v.kind = sqlite_util::IsDamage(rc) ? FileKind::kUnreadable : FileKind::kFailed;
        v.reason = ErrorText(db.get());
        if (v.user_version > kProfileSchemaVersion) {
          v.reason += "; it was written by a newer version of the game (layout " +
                      std::to_string(v.user_version) + ")";
        }
        out.values.clear();
      }
    }
    // SQLite falls back to read-only when the file cannot be written.
    const bool read_only = sqlite3_db_readonly(db.get(), "main") == 1;
    if (v.kind == FileKind::kUnreadable && round == 0) {
      db.reset();  // close before renaming, so no handle points into the moved file
      const MoveAsideResult moved = MoveAside(path, std::chrono::system_clock::now());
      if (!moved.error.empty()) {
        out.error = "profile " + where + " is not a readable profile database (" + v.reason +
                    ") and cannot be moved aside: " + moved.error;
        return out;
      }
      LogWarning("profile " + where + " is not a readable profile database (" + v.reason +
                 "); moved it to " + Quoted(moved.moved_to) + " and started a fresh profile");
      continue;
    }
    if (read_only) {
      out.error = "cannot open profile " + where + ": the file is read-only";
      return out;
    }
    if (v.kind != FileKind::kOurs) {
      out.error = "cannot open profile " + where + ": " + v.reason;
      return out;
    }
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (std::string e = Prepare(db.get(), v); !e.empty()) {
      out.error = "cannot set up profile " + where + ": " + e;
      out.values.clear();
      return out;
    }
    out.db = std::move(db);
    return out;
  }
  out.error = "cannot open profile " + where + ": the fresh file is not readable either";
  return out;
}

Opened OpenMemory() {
  Opened out;
  std::string error;
  SqlitePtr db = Connect(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &error);
  if (db) error = Prepare(db.get(), Verdict{});
  if (!error.empty()) {
    out.error = "cannot open an in-memory profile: " + error;
    return out;
  }
  out.db = std::move(db);
  return out;
}

}  // namespace hd::profile_db
