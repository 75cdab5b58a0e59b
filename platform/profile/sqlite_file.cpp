/*
 * Decides whether a SQLite file belongs to a store and opens it for writing, for reading or in
 * memory. Inspect grades a connection into a Verdict, which the store's judge may then change;
 * OpenForWriting also runs load, and the final verdict picks between moving the file aside,
 * refusing it, handing it over unprepared and running prepare. OpenForReading shares Inspect and
 * judge but runs neither load nor prepare, and chooses its connection by whether a log lies beside
 * the file. OpenMemory skips inspection and goes straight to prepare.
 */
#include "platform/profile/sqlite_file.h"

#include <sqlite3.h>

#include <stdlib.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/core/log.h"
#include "platform/profile/profile_path.h"
#include "platform/profile/sqlite_util.h"

namespace hd::sqlite_file {
namespace {

using sqlite_util::Connect;
using sqlite_util::ErrorText;
using sqlite_util::QueryInt;
using sqlite_util::Quoted;

Verdict Failure(FileKind kind, std::string reason) {
  Verdict v;
  v.kind = kind;
  v.reason = std::move(reason);
  return v;
}

// The text is the connection's latest error, so call this before anything else runs on db.
Verdict FromCode(sqlite3* db, int rc) {
  return Failure(sqlite_util::IsDamage(rc) ? FileKind::kUnreadable : FileKind::kFailed,
                 ErrorText(db));
}

std::string HexId(std::int64_t id) {
  char text[16];
  // The mask keeps 32 bits, so a negative id such as -1 prints as 0xffffffff; ten characters and
  // the terminator fit in text.
  std::snprintf(text, sizeof text, "0x%08llx", static_cast<unsigned long long>(id & 0xffffffff));
  return text;
}

}  // namespace

// A new, empty file passes quick_check and has id 0 and no tables, so it ends as kOurs with
// has_table false.
Verdict Inspect(sqlite3* db, const Layout& layout) {
  {
    sqlite_util::Statement st;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st.s, nullptr);
    if (rc != SQLITE_OK) return FromCode(db, rc);
    rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW) return FromCode(db, rc);
    const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
    if (first == nullptr || std::strcmp(first, "ok") != 0) {
      return Failure(FileKind::kUnreadable, std::string("damaged: ") + (first ? first : "?"));
    }
  }
  Verdict v;
  std::int64_t tables = 0;
  std::int64_t ours = 0;
  // The table name goes into the SQL as it stands, so it must not contain a single quote.
  const std::string has_ours =
      std::string("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '") +
      layout.table + "'";
  int rc = QueryInt(db, "PRAGMA application_id", &v.application_id);
  if (rc == SQLITE_OK) rc = QueryInt(db, "PRAGMA user_version", &v.user_version);
  if (rc == SQLITE_OK) {
    rc = QueryInt(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'", &tables);
  }
  if (rc == SQLITE_OK) rc = QueryInt(db, has_ours.c_str(), &ours);
  if (rc != SQLITE_OK) return FromCode(db, rc);
  v.has_table = ours > 0;
  // Tested before has_table matters, so a sibling's file is refused even if it also holds our
  // table. Zero is excluded because a new file has id 0 too.
  if (layout.sibling_id != 0 && v.application_id == layout.sibling_id) {
    v.reason = layout.sibling_reason;
    return v;  // kFailed
  }
  // Our table is enough whatever the id. Without it, id 0 with two tables is foreign, while id 0
  // with none is an empty file to fill.
  if (!v.has_table && v.application_id != layout.application_id) {
    if (v.application_id != 0) {
      return Failure(FileKind::kForeign,
                     "a database of another program, id " + HexId(v.application_id));
    }
    if (tables > 0) {
      return Failure(FileKind::kForeign,
                     std::string("a database of another program, without ") + layout.missing_table);
    }
  }
  v.kind = FileKind::kOurs;
  return v;
}

Opened OpenForWriting(const std::filesystem::path& path, const Layout& layout, const Steps& steps) {
  Opened out;
  const std::string what = layout.what;
  const std::string where = Quoted(path);
  out.error = sqlite_util::PrepareFilePath(path, what);
  if (!out.error.empty()) return out;
  // The second round opens the fresh file that replaces one moved aside.
  for (int round = 0; round < 2; ++round) {
    std::string error;
    SqlitePtr db = Connect(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &error);
    if (!db) {
      out.error = "cannot open " + what + " " + where + ": " + error;
      return out;
    }
    Verdict v = Inspect(db.get(), layout);
    if (v.kind == FileKind::kOurs && steps.judge) steps.judge(&v);
    // Skipped when judge has rejected the file. It can run in both rounds, first on a file it
    // finds unreadable and then on the fresh one, so what it gathers must not carry over.
    if (v.kind == FileKind::kOurs && steps.load) steps.load(db.get(), &v);
    // SQLite falls back to read-only when the file cannot be written.
    const bool read_only = sqlite3_db_readonly(db.get(), "main") == 1;
    // Tested before read_only, so a damaged file is moved aside even when it cannot be written. In
    // the second round it falls through and is refused with its reason, so one call moves at most
    // one file.
    if (v.kind == FileKind::kUnreadable && round == 0) {
      db.reset();  // close before renaming, so no handle points into the moved file
      const MoveAsideResult moved = MoveAside(path, std::chrono::system_clock::now());
      const std::string not_ours =
          what + " " + where + " is not a readable " + what + " database (" + v.reason + ")";
      if (!moved.error.empty()) {
        out.error = not_ours + " and cannot be moved aside: " + moved.error;
        return out;
      }
      LogWarning(not_ours + "; moved it to " + Quoted(moved.moved_to) + " and started " +
                 layout.fresh);
      continue;
    }
    // Comes before the read_only test because a file that will not be written can still be used
    // when it is read-only.
    if (v.kind == FileKind::kOurs && v.keep_as_is) {
      out.db = std::move(db);  // checkpoint-on-close stays off: closing writes nothing
      out.keep_as_is = true;
      return out;
    }
    if (read_only) {
      out.error = "cannot open " + what + " " + where + ": the file is read-only";
      return out;
    }
    if (v.kind != FileKind::kOurs) {
      out.error = "cannot open " + what + " " + where + ": " + v.reason;
      if (v.kind == FileKind::kForeign) out.error += "; it is left as it is";
      return out;
    }
    // Connect switched this off; now that the file is accepted, closing may write the log back
    // into it.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // Unlike judge and load, prepare is called without a test, so a store must set it.
    if (std::string e = steps.prepare(db.get(), v); !e.empty()) {
      out.error = "cannot set up " + what + " " + where + ": " + e;
      return out;
    }
    out.db = std::move(db);
    return out;
  }
  out.error = "cannot open " + what + " " + where + ": the fresh file is not readable either";
  return out;
}

namespace {

// A file: URI for path, every byte but the plain ones escaped.
std::string FileUri(const std::filesystem::path& path, const char* query) {
  const std::string absolute = std::filesystem::absolute(path).string();
  std::string uri = "file:";
  // A bare ? or # would end the path inside the URI: "/a b?" becomes "/a%20b%3F". The byte is
  // unsigned so that values above 0x7f print as two digits.
  for (const unsigned char c : absolute) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '.' || c == '-' || c == '_';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    }
  }
  return uri + "?" + query;
}

}  // namespace

PrivateCopy::~PrivateCopy() {
  std::error_code ec;
  if (!folder.empty()) std::filesystem::remove_all(folder, ec);
}

namespace {

// Copies path and its log into a fresh private folder; null with *error set on failure.
std::unique_ptr<PrivateCopy> CopyWithLog(const std::filesystem::path& path,
                                         const std::filesystem::path& wal, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / "horndash-read-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    *error = "cannot make a private copy to read: " + std::system_category().message(errno);
    return nullptr;
  }
  // Owns the folder before copying starts, so a failed copy deletes it on return.
  auto copy = std::make_unique<PrivateCopy>();
  copy->folder = pattern;
  fs::copy_file(path, copy->folder / "db", ec);
  // SQLite finds a log by adding -wal to the database name, so these two names must match. The
  // index file is not copied, as SQLite rebuilds it from the log.
  if (!ec) fs::copy_file(wal, copy->folder / "db-wal", ec);
  if (ec) {
    *error = "cannot make a private copy to read: " + ec.message();
    return nullptr;
  }
  return copy;
}

}  // namespace

ReadOnly OpenForReading(const std::filesystem::path& path, const Layout& layout,
                        const std::function<void(Verdict*)>& judge, bool live) {
  namespace fs = std::filesystem;
  ReadOnly out;
  const std::string head = std::string("cannot read ") + layout.what + " " + Quoted(path) + ": ";
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) {
    out.missing = true;
    return out;
  }
  if (!fs::is_regular_file(status)) {
    out.error = head + "it is not a regular file";
    return out;
  }
  // Without a log beside it the file alone is the whole database: immutable reads it with no
  // lock and no index file. With a log (a game running, or killed), a plain read-only
  // connection reads the log through the index file the writer left.
  fs::path wal = path;
  // Plain concatenation with no separator: "p.db" gives "p.db-wal" in the same folder.
  wal += "-wal";
  const bool has_log = fs::exists(fs::symlink_status(wal, ec));
  std::string error;
  SqlitePtr db;
  if (has_log && !live) {
    out.copy = CopyWithLog(path, wal, &error);
    // Read-write on the copy only: it may replay the log into its own index file.
    if (out.copy) db = Connect((out.copy->folder / "db").string(), SQLITE_OPEN_READWRITE, &error);
  } else {
    db = Connect(FileUri(path, has_log ? "mode=ro" : "immutable=1"),
                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, &error);
  }
  if (!db) {
    out.error = head + error;
    return out;
  }
  out.verdict = Inspect(db.get(), layout);
  if (out.verdict.kind == FileKind::kOurs && judge) judge(&out.verdict);
  // Only kOurs hands the connection over; otherwise db closes on return. Nothing is moved here, so
  // unreadable and foreign files can share one message.
  switch (out.verdict.kind) {
    case FileKind::kOurs:
      out.db = std::move(db);
      break;
    case FileKind::kUnreadable:
    case FileKind::kForeign:
      out.error = head + "not a readable " + layout.what + " database (" + out.verdict.reason + ")";
      break;
    case FileKind::kFailed:
      out.error = head + out.verdict.reason;
      break;
  }
  return out;
}

Opened OpenMemory(const Steps& steps, const char* failure) {
  Opened out;
  std::string error;
  SqlitePtr db = Connect(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &error);
  // The default verdict has id 0, version 0 and no table, which fits a new database, but its kind
  // is kFailed, so prepare must not go by kind.
  if (db) error = steps.prepare(db.get(), Verdict{});
  if (!error.empty()) {
    out.error = std::string(failure) + ": " + error;
    return out;
  }
  out.db = std::move(db);
  return out;
}

}  // namespace hd::sqlite_file
