#include "platform/profile_database.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>

#include "platform/log.h"
#include "platform/profile_path.h"

namespace hd::profile_db {
namespace fs = std::filesystem;

namespace {

// Busy means another connection (the analytics service, a second game) holds the write lock.
// Waiting long would stall a frame; a failed commit is retried on the next frame anyway.
constexpr int kBusyTimeoutMs = 50;

// Layout steps: kMigrations[v] takes a database from user_version v to v + 1.
constexpr const char* kMigrations[] = {
    // Keys are BLOBs so any byte string round-trips and sorts by bytes. value holds an
    // INTEGER for "int", a REAL for "float" (a double holds every float exactly), or NULL for
    // a float NaN, which SQLite cannot store as REAL.
    "CREATE TABLE IF NOT EXISTS profile_values ("
    "  key BLOB PRIMARY KEY NOT NULL,"
    "  type TEXT NOT NULL CHECK (type IN ('int', 'float')),"
    "  value) WITHOUT ROWID",
};
static_assert(std::size(kMigrations) == kProfileSchemaVersion);

struct Statement {
  sqlite3_stmt* s = nullptr;
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(s); }
};

std::string Quoted(const fs::path& p) {
  return "\"" + p.string() + "\"";
}

std::string ErrorText(sqlite3* db) {
  std::string text = sqlite3_errmsg(db);
  if (const int sys = sqlite3_system_errno(db); sys != 0) {
    text += " (" + std::system_category().message(sys) + ")";
  }
  return text;
}

bool IsDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Runs a single-value query; *out is left alone when there is no row.
int QueryInt(sqlite3* db, const char* sql, std::int64_t* out) {
  Statement st;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st.s, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(st.s);
  if (rc == SQLITE_ROW) {
    *out = sqlite3_column_int64(st.s, 0);
    return SQLITE_OK;
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Out-of-range doubles (never written by us) become infinities instead of undefined behaviour.
float ToFloat(double d) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (d > kMax) return std::numeric_limits<float>::infinity();
  if (d < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

enum class Kind { kOurs, kUnreadable, kFailed };

struct Verdict {
  Kind kind = Kind::kFailed;
  std::string reason;
  std::int64_t application_id = 0;
  std::int64_t user_version = 0;
  bool has_table = false;
};

Verdict Failure(Kind kind, std::string reason) {
  Verdict v;
  v.kind = kind;
  v.reason = std::move(reason);
  return v;
}

Verdict FromCode(sqlite3* db, int rc) {
  return Failure(IsDamage(rc) ? Kind::kUnreadable : Kind::kFailed, ErrorText(db));
}

// Reads only: a file that turns out not to be ours must leave here byte for byte unchanged.
Verdict Inspect(sqlite3* db) {
  {
    Statement st;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st.s, nullptr);
    if (rc != SQLITE_OK) return FromCode(db, rc);
    rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW) return FromCode(db, rc);
    const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
    if (first == nullptr || std::strcmp(first, "ok") != 0) {
      return Failure(Kind::kUnreadable, std::string("damaged: ") + (first ? first : "?"));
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
                  "name = 'profile_values'",
                  &ours);
  }
  if (rc != SQLITE_OK) return FromCode(db, rc);
  v.has_table = ours > 0;
  const bool our_id = v.application_id == kProfileApplicationId;
  if (!v.has_table && !our_id) {
    if (v.application_id != 0) {
      char id[16];
      std::snprintf(id, sizeof id, "0x%08llx",
                    static_cast<unsigned long long>(v.application_id & 0xffffffff));
      return Failure(Kind::kUnreadable, std::string("a database of another program, id ") + id);
    }
    if (tables > 0) {
      return Failure(Kind::kUnreadable, "a database of another program, without a profile table");
    }
  }
  if (!v.has_table && v.user_version > kProfileSchemaVersion) {
    return Failure(Kind::kFailed, "it was written by a newer version of the game (layout " +
                                      std::to_string(v.user_version) + ")");
  }
  v.kind = Kind::kOurs;
  return v;
}

// Reads every row. Rows that do not fit are skipped with a warning but stay in the file.
int LoadValues(sqlite3* db, const std::string& where, ProfileStore::ValueMap* values) {
  Statement st;
  int rc =
      sqlite3_prepare_v2(db, "SELECT key, type, value FROM profile_values", -1, &st.s, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st.s, 0));
    std::string key(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(st.s, 0)));
    const auto* type_text = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 1));
    const std::string type = type_text ? type_text : "";
    const int column = sqlite3_column_type(st.s, 2);
    ProfileStore::Value value;
    bool fits = false;
    if (type == "int" && column == SQLITE_INTEGER) {
      const std::int64_t i = sqlite3_column_int64(st.s, 2);
      fits = i >= std::numeric_limits<std::int32_t>::min() &&
             i <= std::numeric_limits<std::int32_t>::max();
      value.int_value = static_cast<std::int32_t>(i);
    } else if (type == "float" &&
               (column == SQLITE_FLOAT || column == SQLITE_INTEGER || column == SQLITE_NULL)) {
      fits = true;
      value.is_float = true;
      value.float_value = column == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                                : ToFloat(sqlite3_column_double(st.s, 2));
    }
    if (!fits) {
      LogWarning("profile " + where + ": ignoring key \"" + key + "\": a \"" + type +
                 "\" entry with a value that does not fit it");
      continue;
    }
    (*values)[std::move(key)] = value;
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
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

SqlitePtr Connect(const std::string& name, std::string* error) {
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  SqlitePtr db(raw);
  if (rc != SQLITE_OK) {
    *error = raw ? ErrorText(raw) : sqlite3_errstr(rc);
    return nullptr;
  }
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  // Until the file is known to be ours, closing must not checkpoint a log into it.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  return db;
}

}  // namespace

Opened OpenFile(const fs::path& path) {
  Opened out;
  const std::string where = Quoted(path);
  if (path.empty()) {
    out.error = "no profile path given";
    return out;
  }
  std::error_code ec;
  if (const fs::path parent = path.parent_path(); !parent.empty()) {
    fs::create_directories(parent, ec);
    if (ec) {
      out.error = "cannot create the folder " + Quoted(parent) + " for profile " + where + ": " +
                  ec.message();
      return out;
    }
  }
  const fs::file_status status = fs::status(path, ec);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    out.error = "cannot open profile " + where + ": it is not a regular file";
    return out;
  }
  // The second round opens the fresh file that replaces one moved aside.
  for (int round = 0; round < 2; ++round) {
    std::string error;
    SqlitePtr db = Connect(path.string(), &error);
    if (!db) {
      out.error = "cannot open profile " + where + ": " + error;
      return out;
    }
    Verdict v = Inspect(db.get());
    // SQLite falls back to read-only when the file cannot be written.
    const bool read_only = sqlite3_db_readonly(db.get(), "main") == 1;
    if (v.kind == Kind::kUnreadable && round == 0) {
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
    if (v.kind != Kind::kOurs) {
      out.error = "cannot open profile " + where + ": " + v.reason;
      return out;
    }
    if (v.has_table) {
      const int rc = LoadValues(db.get(), where, &out.values);
      if (rc != SQLITE_OK) {
        out.error = "cannot read profile " + where + ": " + ErrorText(db.get());
        if (v.user_version > kProfileSchemaVersion) {
          out.error += "; it was written by a newer version of the game (layout " +
                       std::to_string(v.user_version) + ")";
        }
        return out;
      }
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
  SqlitePtr db = Connect(":memory:", &error);
  if (db) error = Prepare(db.get(), Verdict{});
  if (!error.empty()) {
    out.error = "cannot open an in-memory profile: " + error;
    return out;
  }
  out.db = std::move(db);
  return out;
}

std::string WriteRows(sqlite3* db, const std::vector<Row>& rows) {
  if (Exec(db, "BEGIN IMMEDIATE") != SQLITE_OK) return ErrorText(db);
  std::string error;
  {
    Statement st;
    if (sqlite3_prepare_v2(db,
                           "INSERT OR REPLACE INTO profile_values (key, type, value) "
                           "VALUES (?1, ?2, ?3)",
                           -1, &st.s, nullptr) != SQLITE_OK) {
      error = ErrorText(db);
    }
    for (const auto& [key, value] : rows) {
      if (!error.empty()) break;
      // A zero-length blob, not NULL, for the empty key.
      if (key.empty()) {
        sqlite3_bind_zeroblob(st.s, 1, 0);
      } else {
        sqlite3_bind_blob(st.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      }
      sqlite3_bind_text(st.s, 2, value.is_float ? "float" : "int", -1, SQLITE_STATIC);
      if (!value.is_float) {
        sqlite3_bind_int64(st.s, 3, value.int_value);
      } else if (std::isnan(value.float_value)) {
        sqlite3_bind_null(st.s, 3);
      } else {
        sqlite3_bind_double(st.s, 3, static_cast<double>(value.float_value));
      }
      if (sqlite3_step(st.s) != SQLITE_DONE) error = ErrorText(db);
      sqlite3_reset(st.s);
    }
  }
  if (error.empty() && Exec(db, "COMMIT") != SQLITE_OK) error = ErrorText(db);
  if (!error.empty() && !sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
  return error;
}

}  // namespace hd::profile_db
