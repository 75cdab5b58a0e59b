#include "platform/services/analytics_file.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/core/log.h"
#include "platform/profile/profile_path.h"
#include "platform/profile/sqlite_util.h"

namespace hd::analytics_db {
namespace fs = std::filesystem;

namespace {

using sqlite_util::Connect;
using sqlite_util::ErrorText;
using sqlite_util::Exec;
using sqlite_util::QueryInt;
using sqlite_util::Quoted;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS progression_events ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  recorded_ms INTEGER NOT NULL,"
    "  status TEXT NOT NULL CHECK (status IN ('start', 'complete', 'fail')),"
    "  first_name TEXT NOT NULL,"
    "  second_name TEXT NOT NULL)";

enum class Kind { kOurs, kUnreadable, kRefused };

struct Verdict {
  Kind kind = Kind::kRefused;
  std::string reason;
  std::int64_t application_id = 0;
  std::int64_t user_version = 0;
  bool has_table = false;
};

std::string HexId(std::int64_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08llx", static_cast<unsigned long long>(id & 0xffffffff));
  return text;
}

Verdict FromCode(sqlite3* db, int rc) {
  return {sqlite_util::IsDamage(rc) ? Kind::kUnreadable : Kind::kRefused, ErrorText(db)};
}

// Reads only, so a file that is not ours stays byte for byte as it was.
Verdict Inspect(sqlite3* db) {
  {
    sqlite_util::Statement st;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st.s, nullptr);
    if (rc != SQLITE_OK) return FromCode(db, rc);
    rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW) return FromCode(db, rc);
    const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
    if (first == nullptr || std::strcmp(first, "ok") != 0) {
      return {Kind::kUnreadable, std::string("damaged: ") + (first ? first : "?")};
    }
  }
  Verdict v;
  std::int64_t tables = 0;
  std::int64_t ours = 0;
  int rc = QueryInt(db, "PRAGMA application_id", &v.application_id);
  if (rc == SQLITE_OK) rc = QueryInt(db, "PRAGMA user_version", &v.user_version);
  if (rc == SQLITE_OK) {
    rc = QueryInt(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'", &tables);
  }
  if (rc == SQLITE_OK) {
    rc = QueryInt(db,
                  "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                  "name = 'progression_events'",
                  &ours);
  }
  if (rc != SQLITE_OK) return FromCode(db, rc);
  v.has_table = ours > 0;
  if (v.application_id == kProfileApplicationId) {
    // Moving it aside would throw away the player's progress.
    v.kind = Kind::kRefused;
    v.reason = "it is the game's profile, not an analytics file";
    return v;
  }
  if (v.application_id != kAnalyticsApplicationId) {
    if (v.application_id != 0 || tables > 0) {
      v.kind = Kind::kUnreadable;
      v.reason = v.application_id != 0
                     ? "a database of another program, id " + HexId(v.application_id)
                     : "a database of another program, without an events table";
      return v;
    }
  }
  if (v.user_version > kAnalyticsSchemaVersion) {
    v.kind = Kind::kRefused;
    v.reason = "it was written by a newer version of the game (layout " +
               std::to_string(v.user_version) + ")";
    return v;
  }
  v.kind = Kind::kOurs;
  return v;
}

std::string Prepare(sqlite3* db, const Verdict& v) {
  // WAL with synchronous=NORMAL, as for the profile: a killed process keeps every event
  // written, and an event costs no fsync in the middle of a frame.
  if (Exec(db, sqlite_util::kJournalModeSql) != SQLITE_OK ||
      Exec(db, "PRAGMA synchronous = NORMAL") != SQLITE_OK) {
    return ErrorText(db);
  }
  if (v.has_table && v.user_version == kAnalyticsSchemaVersion &&
      v.application_id == kAnalyticsApplicationId) {
    return {};
  }
  if (Exec(db, "BEGIN IMMEDIATE") != SQLITE_OK) return ErrorText(db);
  std::string error;
  const std::string version = "PRAGMA user_version = " + std::to_string(kAnalyticsSchemaVersion);
  const std::string id = "PRAGMA application_id = " + std::to_string(kAnalyticsApplicationId);
  if (Exec(db, kCreateTable) != SQLITE_OK || Exec(db, version.c_str()) != SQLITE_OK ||
      Exec(db, id.c_str()) != SQLITE_OK || Exec(db, "COMMIT") != SQLITE_OK) {
    error = ErrorText(db);
  }
  if (!error.empty() && !sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
  return error;
}

}  // namespace

Opened OpenFile(const fs::path& path) {
  Opened out;
  const std::string where = Quoted(path);
  out.error = sqlite_util::PrepareFilePath(path, "analytics");
  if (!out.error.empty()) return out;
  // The second round opens the fresh file that replaces one moved aside.
  for (int round = 0; round < 2; ++round) {
    std::string error;
    SqlitePtr db = Connect(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &error);
    if (!db) {
      out.error = "cannot open analytics " + where + ": " + error;
      return out;
    }
    const Verdict v = Inspect(db.get());
    if (v.kind == Kind::kUnreadable && round == 0) {
      db.reset();  // no handle may point into the moved file
      const MoveAsideResult moved = MoveAside(path, std::chrono::system_clock::now());
      if (!moved.error.empty()) {
        out.error = "analytics " + where + " is not a readable analytics database (" + v.reason +
                    ") and cannot be moved aside: " + moved.error;
        return out;
      }
      LogWarning("analytics " + where + " is not a readable analytics database (" + v.reason +
                 "); moved it to " + Quoted(moved.moved_to) + " and started a fresh one");
      continue;
    }
    if (v.kind != Kind::kOurs) {
      out.error = "cannot open analytics " + where + ": " + v.reason;
      return out;
    }
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
      out.error = "cannot open analytics " + where + ": the file is read-only";
      return out;
    }
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (std::string e = Prepare(db.get(), v); !e.empty()) {
      out.error = "cannot set up analytics " + where + ": " + e;
      return out;
    }
    out.db = std::move(db);
    return out;
  }
  out.error = "cannot open analytics " + where + ": the fresh file is not readable either";
  return out;
}

Opened OpenMemory() {
  Opened out;
  std::string error;
  SqlitePtr db = Connect(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &error);
  if (db) error = Prepare(db.get(), Verdict{});
  if (!error.empty()) {
    out.error = "cannot open in-memory analytics: " + error;
    return out;
  }
  out.db = std::move(db);
  return out;
}

Opened OpenExisting(const fs::path& path) {
  Opened out;
  const std::string where = Quoted(path);
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) return out;
  if (!fs::is_regular_file(status)) {
    out.error = "cannot read analytics " + where + ": it is not a regular file";
    return out;
  }
  std::string error;
  // Read-write without create, so a log left by a killed run can be read; SQLite drops to
  // read-only by itself for a file we may not write.
  SqlitePtr db = Connect(path.string(), SQLITE_OPEN_READWRITE, &error);
  if (!db) {
    out.error = "cannot read analytics " + where + ": " + error;
    return out;
  }
  const Verdict v = Inspect(db.get());
  if (v.kind != Kind::kOurs) {
    out.error =
        "cannot read analytics " + where + ": " +
        (v.kind == Kind::kUnreadable ? "not a readable analytics database (" + v.reason + ")"
                                     : v.reason);
    return out;
  }
  if (!v.has_table) return out;  // created but never written: no events
  out.db = std::move(db);
  return out;
}

}  // namespace hd::analytics_db
