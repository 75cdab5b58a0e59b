/*
 * Wraps SQLite calls so that callers get result codes and readable error text. The helpers keep no
 * state; ErrorText reads the connection's latest error, so call it before another call on that
 * connection replaces it.
 */
#include "platform/sqlite_util.h"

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
  // Extended codes keep the primary code in the low byte: 267 & 0xff is 11, SQLITE_CORRUPT.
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
  // Finishing without a row counts as success, so a caller should set *out beforehand to the value
  // it wants then.
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace hd::sqlite_util
