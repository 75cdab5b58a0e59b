/*
 * Wraps the SQLite and file system calls needed to open a database and ask it simple questions.
 * PrepareFilePath readies the path, Connect opens and configures the connection, and Exec and
 * QueryInt return raw result codes. IsDamage sorts such a code, while ErrorText takes its words
 * from the connection, so it must run before the connection is used again or closed.
 */
#include "platform/profile/sqlite_util.h"

#include <system_error>

namespace hd::sqlite_util {

std::string ErrorText(sqlite3* db) {
  std::string text = sqlite3_errmsg(db);
  // errno is only meaningful for file errors; otherwise it is left over from an earlier call.
  switch (sqlite3_extended_errcode(db) & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_PERM:
      if (const int sys = sqlite3_system_errno(db); sys != 0) {
        text += " (" + std::system_category().message(sys) + ")";
      }
      break;
    default:
      break;
  }
  return text;
}

bool IsDamage(int rc) {
  // Extended codes keep the primary one in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
  // 0xff is 11, SQLITE_CORRUPT.
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

int Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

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

namespace {
// Busy means another connection (the analytics service, a second game) holds the write lock.
// Waiting long would stall a frame; a failed write is retried on the next frame anyway.
constexpr int kBusyTimeoutMs = 50;
}  // namespace

SqlitePtr Connect(const std::string& name, int flags, std::string* error) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  // Takes ownership before rc is checked, because a failed open can still return a handle that has
  // to be closed.
  SqlitePtr db(raw);
  if (rc != SQLITE_OK) {
    *error = raw ? ErrorText(raw) : sqlite3_errstr(rc);
    return nullptr;
  }
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  return db;
}

std::string Quoted(const std::filesystem::path& p) {
  std::string out = "\"";
  out += p.string();
  out += '"';
  return out;
}

std::string PrepareFilePath(const std::filesystem::path& path, const std::string& what) {
  namespace fs = std::filesystem;
  if (path.empty()) return "no " + what + " path given";
  const std::string where = Quoted(path);
  std::error_code ec;
  // A bare file name has no parent, so there is no folder to make.
  if (const fs::path parent = path.parent_path(); !parent.empty()) {
    fs::create_directories(parent, ec);
    if (ec) {
      return "cannot create the folder " + Quoted(parent) + " for " + what + " " + where + ": " +
             ec.message();
    }
  }
  const fs::file_status status = fs::status(path, ec);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    return "cannot open " + what + " " + where + ": it is not a regular file";
  }
  return {};
}

}  // namespace hd::sqlite_util
