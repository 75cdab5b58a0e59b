#include "platform/profile/profile_database.h"

#include <sqlite3.h>

#include <cstdint>
#include <iterator>
#include <system_error>

#include "platform/profile/profile_lock.h"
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
  if (v->user_version <= kProfileSchemaVersion) return;
  if (!v->has_table) {
    v->kind = FileKind::kFailed;
    v->reason = Newer(v->user_version);
  } else {
    v->keep_as_is = true;  // its rows may still be read; its layout is not ours to change
  }
}

// Loads the rows of a file judged ours into *out.
void Load(sqlite3* db, const std::string& where, Verdict* v, Opened* out) {
  out->values.clear();  // a file moved aside leaves nothing behind
  out->unusable.clear();
  if (!v->has_table) return;
  const int rc = LoadRows(db, where, &out->values, &out->unusable);
  if (rc == SQLITE_OK) return;
  v->kind = sqlite_util::IsDamage(rc) ? FileKind::kUnreadable : FileKind::kFailed;
  v->reason = ErrorText(db);
  if (v->user_version > kProfileSchemaVersion) v->reason += "; " + Newer(v->user_version);
  out->values.clear();
  out->unusable.clear();
}

}  // namespace

bool BadPath(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (fs::exists(status) && !fs::is_regular_file(status)) return true;
  const fs::path parent = path.parent_path();
  const fs::file_status folder = fs::status(parent.empty() ? fs::path(".") : parent, ec);
  return fs::exists(folder) && !fs::is_directory(folder);
}

namespace {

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
  const std::string where = sqlite_util::Quoted(path);
  sqlite_file::Steps steps;
  steps.judge = Judge;
  steps.load = [&](sqlite3* db, Verdict* v) { Load(db, where, v, &out); };
  steps.prepare = Prepare;
  sqlite_file::Opened opened = sqlite_file::OpenForWriting(path, kLayout, steps);
  out.db = std::move(opened.db);
  out.error = std::move(opened.error);
  out.read_only = opened.keep_as_is;
  out.ok = out.db != nullptr;
  if (!out.ok) {
    out.values.clear();
    out.unusable.clear();
    out.bad_path = BadPath(path);
  }
  return out;
}

Opened ReadFile(const fs::path& path) {
  Opened out;
  const std::string where = sqlite_util::Quoted(path);
  sqlite_file::ReadOnly read =
      sqlite_file::OpenForReading(path, kLayout, Judge, ProfileLock::HeldElsewhere(path));
  if (read.missing) {
    out.error = "profile " + where + " does not exist";
    return out;
  }
  if (!read.db) {
    out.error = std::move(read.error);
    return out;
  }
  Load(read.db.get(), where, &read.verdict, &out);
  if (read.verdict.kind != FileKind::kOurs) {
    out.error = "cannot read profile " + where + ": " + read.verdict.reason;
    return out;
  }
  out.read_only = true;
  out.ok = true;
  return out;
}

Opened OpenMemory() {
  sqlite_file::Steps steps;
  steps.prepare = Prepare;
  sqlite_file::Opened opened = sqlite_file::OpenMemory(steps, "cannot open an in-memory profile");
  Opened out;
  out.db = std::move(opened.db);
  out.error = std::move(opened.error);
  out.ok = out.db != nullptr;
  return out;
}

}  // namespace hd::profile_db
