/*
 * Supplies what is particular to the analytics database, its table, marks and version rule, to the
 * opening code shared in sqlite_file. Opening for writing, or in memory, passes both Judge and
 * Prepare; opening for reading passes Judge alone, so the table is neither created nor stamped
 * there. Prepare reports failure as a non-empty text, and FromShared carries the handle and error
 * over to the caller's type.
 */
#include "platform/services/analytics_file.h"

#include <sqlite3.h>

#include <system_error>

#include "platform/profile/sqlite_file.h"
#include "platform/profile/sqlite_util.h"

namespace hd::analytics_db {
namespace fs = std::filesystem;

namespace {

using sqlite_file::FileKind;
using sqlite_file::Verdict;

// AUTOINCREMENT never reuses an id, which the store's trimming by id range relies on. The words in
// the CHECK must match ProgressionStatusName, or inserting that status fails.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS progression_events ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  recorded_ms INTEGER NOT NULL,"
    "  status TEXT NOT NULL CHECK (status IN ('start', 'complete', 'fail')),"
    "  first_name TEXT NOT NULL,"
    "  second_name TEXT NOT NULL)";

constexpr sqlite_file::Layout kLayout = {
    .what = "analytics",
    .fresh = "a fresh one",
    .table = "progression_events",
    .missing_table = "an events table",
    .application_id = kAnalyticsApplicationId,
    // Moving it aside would throw away the player's progress.
    .sibling_id = kProfileApplicationId,
    .sibling_reason = "it is the game's profile, not an analytics file",
};

void Judge(Verdict* v) {
  // Only a higher version is refused; an equal or lower one passes and is left to Prepare.
  if (v->user_version > kAnalyticsSchemaVersion) {
    v->kind = FileKind::kFailed;
    v->reason = "it was written by a newer version of the game (layout " +
                std::to_string(v->user_version) + ")";
  }
}

std::string Prepare(sqlite3* db, const Verdict& v) {
  // WAL with synchronous=NORMAL, as for the profile: a killed process keeps every event
  // written, and an event costs no fsync in the middle of a frame.
  if (sqlite_util::Exec(db, sqlite_util::kJournalModeSql) != SQLITE_OK ||
      sqlite_util::Exec(db, "PRAGMA synchronous = NORMAL") != SQLITE_OK) {
    return sqlite_util::ErrorText(db);
  }
  // A file that already carries the table and both marks skips the transaction below.
  if (v.has_table && v.user_version == kAnalyticsSchemaVersion &&
      v.application_id == kAnalyticsApplicationId) {
    return {};
  }
  // The table and both marks commit together, so a process killed midway cannot leave a table
  // without its version. IMMEDIATE takes the write lock here rather than at the first write.
  if (sqlite_util::Exec(db, "BEGIN IMMEDIATE") != SQLITE_OK) return sqlite_util::ErrorText(db);
  std::string error;
  const std::string version = "PRAGMA user_version = " + std::to_string(kAnalyticsSchemaVersion);
  const std::string id = "PRAGMA application_id = " + std::to_string(kAnalyticsApplicationId);
  if (sqlite_util::Exec(db, kCreateTable) != SQLITE_OK ||
      sqlite_util::Exec(db, version.c_str()) != SQLITE_OK ||
      sqlite_util::Exec(db, id.c_str()) != SQLITE_OK ||
      sqlite_util::Exec(db, "COMMIT") != SQLITE_OK) {
    error = sqlite_util::ErrorText(db);
  }
  // Some errors make SQLite roll back by itself; autocommit is off only while the transaction is
  // still open. The error text is taken earlier because ROLLBACK would replace it.
  if (!error.empty() && !sqlite3_get_autocommit(db)) sqlite_util::Exec(db, "ROLLBACK");
  return error;
}

sqlite_file::Steps FileSteps() {
  sqlite_file::Steps steps;
  steps.judge = Judge;
  steps.prepare = Prepare;
  return steps;
}

Opened FromShared(sqlite_file::Opened opened) {
  Opened out;
  out.db = std::move(opened.db);
  out.error = std::move(opened.error);
  return out;
}

}  // namespace

Opened OpenFile(const fs::path& path) {
  return FromShared(sqlite_file::OpenForWriting(path, kLayout, FileSteps()));
}

Opened OpenMemory() {
  return FromShared(sqlite_file::OpenMemory(FileSteps(), "cannot open in-memory analytics"));
}

Opened OpenExisting(const fs::path& path) {
  sqlite_file::ReadOnly read = sqlite_file::OpenForReading(path, kLayout, Judge, true);
  Opened out;
  out.error = std::move(read.error);
  if (read.db && read.verdict.has_table) out.db = std::move(read.db);  // else: no events yet
  return out;
}

}  // namespace hd::analytics_db
