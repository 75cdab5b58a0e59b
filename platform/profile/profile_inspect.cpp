/*
 * Classifies an open database as ours, unreadable or unusable for now, using nothing but queries.
 * Inspect runs SQLite's integrity check first, then collects the application id, the layout number
 * and two table counts, and judges them in a fixed order. An SQLite error at either stage leaves
 * through FromCode, where the result code picks between moving the file aside and leaving it
 * alone.
 */
#include "platform/profile/profile_inspect.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/profile/profile_store.h"
#include "platform/profile/sqlite_util.h"

namespace hd::profile_db {
namespace {

using sqlite_util::ErrorText;
using sqlite_util::QueryInt;

Verdict Failure(FileKind kind, std::string reason) {
  Verdict v;
  v.kind = kind;
  v.reason = std::move(reason);
  return v;
}

Verdict FromCode(sqlite3* db, int rc) {
  return Failure(sqlite_util::IsDamage(rc) ? FileKind::kUnreadable : FileKind::kFailed,
                 ErrorText(db));
}

}  // namespace

Verdict Inspect(sqlite3* db) {
  {
    sqlite_util::Statement st;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st.s, nullptr);
    if (rc != SQLITE_OK) return FromCode(db, rc);
    rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW) return FromCode(db, rc);
    // A sound database answers with a single row reading "ok"; otherwise the rows describe
    // problems, and the first one becomes the reason.
    const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
    if (first == nullptr || std::strcmp(first, "ok") != 0) {
      return Failure(FileKind::kUnreadable, std::string("damaged: ") + (first ? first : "?"));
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
  // Our table, or our mark (another service of ours may have created the file), makes the
  // file ours; an empty database is ours to fill. Anything else belongs to someone else.
  if (!v.has_table && v.application_id != kProfileApplicationId) {
    if (v.application_id != 0) {
      // The id is a signed 32-bit number, so a negative one is masked to eight hex digits: -1
      // prints as 0xffffffff. With the prefix and terminator that takes 11 of the 16 bytes.
      char id[16];
      std::snprintf(id, sizeof id, "0x%08llx",
                    static_cast<unsigned long long>(v.application_id & 0xffffffff));
      return Failure(FileKind::kUnreadable, std::string("a database of another program, id ") + id);
    }
    if (tables > 0) {
      return Failure(FileKind::kUnreadable,
                     "a database of another program, without a profile table");
    }
  }
  // Applies only without the table: layout 2 fails here, whereas a file that has the table is
  // returned as ours and user_version tells the caller it is newer.
  if (!v.has_table && v.user_version > kProfileSchemaVersion) {
    return Failure(FileKind::kFailed, "it was written by a newer version of the game (layout " +
                                          std::to_string(v.user_version) + ")");
  }
  v.kind = FileKind::kOurs;
  return v;
}

}  // namespace hd::profile_db
