#include "platform/profile/profile_database.h"

#include <sqlite3.h>

#include <cstdint>
#include <iterator>

#include "platform/profile/profile_rows.h"
#include "platform/profile/sqlite_file.h"
#include "platform/profile/sqlite_util.h"

namespace hd::profile_db {
namespace fs = std::filesystem;

namespace {

using sqlite_file::FileKind;
using sqlite_file::Verdict;
using sqlite_util::ErrorText;
using sqlite_util::Exec;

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

constexpr sqlite_file::Layout kLayout = {"profile", "a fresh profile", "profile_values",
                                         "a profile table", kProfileApplicationId};

std::string Newer(std::int64_t user_version) {
  return "it was written by a newer version of the game (layout " + std::to_string(user_version) +
         ")";
}

void Judge(Verdict* v) {
  if (!v->has_table && v->user_version > kProfileSchemaVersion) {
    v->kind = FileKind::kFailed;
    v->reason = Newer(v->user_version);
  }
}

// Makes the connection ready to write: journal, then any missing layout steps.
std::string Prepare(sqlite3* db, const Verdict& v) {
  // WAL: a commit is appended to the log and only counts once its commit frame is complete,
  // so a process killed at any instant leaves exactly the last committed frame, never part
  // of one. synchronous=NORMAL skips the per-commit fsync (WAL syncs at checkpoints): a
  // killed process loses nothing that was committed, because the data is in the OS cache;
  // only a power cut may drop the last few commits, and still never tears one. FULL would
  // fsync on every frame that wrote something, which is far too slow on phone flash.
  // If the file system cannot do WAL the rollback journal stays, which is just as atomic.
  if (Exec(db, "PRAGMA journal_mode = WAL") != SQLITE_OK ||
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
  const std::string where = sqlite_util::Quoted(path);
  sqlite_file::Steps steps;
  steps.judge = Judge;
  steps.load = [&](sqlite3* db, Verdict* v) {
    out.values.clear();  // a file moved aside leaves nothing behind
    if (!v->has_table) return;
    const int rc = LoadRows(db, where, &out.values);
    if (rc == SQLITE_OK) return;
    v->kind = sqlite_util::IsDamage(rc) ? FileKind::kUnreadable : FileKind::kFailed;
    v->reason = ErrorText(db);
    if (v->user_version > kProfileSchemaVersion) v->reason += "; " + Newer(v->user_version);
    out.values.clear();
  };
  steps.prepare = Prepare;
  sqlite_file::Opened opened = sqlite_file::OpenForWriting(path, kLayout, steps);
  out.db = std::move(opened.db);
  out.error = std::move(opened.error);
  if (!out.db) out.values.clear();
  return out;
}

Opened OpenMemory() {
  sqlite_file::Steps steps;
  steps.prepare = Prepare;
  sqlite_file::Opened opened = sqlite_file::OpenMemory(steps, "cannot open an in-memory profile");
  Opened out;
  out.db = std::move(opened.db);
  out.error = std::move(opened.error);
  return out;
}

}  // namespace hd::profile_db
