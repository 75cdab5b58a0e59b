#pragma once
// Decides whether a database file is a profile of ours before anything is written to it.
#include <cstdint>
#include <string>

struct sqlite3;

namespace hd::profile_db {

enum class FileKind {
  kOurs,        // ours or empty: use it
  kUnreadable,  // damaged, not a database, or another program's: move it aside
  kFailed,      // cannot tell or cannot use (locked, newer layout, I/O error): leave it alone
};

struct Verdict {
  FileKind kind = FileKind::kFailed;
  std::string reason;
  std::int64_t application_id = 0;
  std::int64_t user_version = 0;
  bool has_table = false;  // profile_values exists
};

// Reads only: a file that turns out not to be ours leaves byte for byte unchanged.
Verdict Inspect(sqlite3* db);

}  // namespace hd::profile_db
