#pragma once
// A store's own SQLite file: recognising it before anything is written to it, moving an
// unreadable one aside, and opening it ready to write. The profile and the analytics file
// both go through here; each says what its file looks like and how to set it up.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/profile/profile_store.h"

namespace hd::sqlite_file {

enum class FileKind {
  kOurs,        // ours or empty: use it
  kUnreadable,  // damaged or not a database: move it aside
  kForeign,     // a readable database of another program: refuse it, never move it
  kFailed,      // cannot tell or cannot use (locked, newer layout, I/O error): leave it alone
};

struct Verdict {
  FileKind kind = FileKind::kFailed;
  std::string reason;
  std::int64_t application_id = 0;
  std::int64_t user_version = 0;
  bool has_table = false;  // the store's table exists
  // Usable but not to be written (a newer layout): opened as it is, never prepared.
  bool keep_as_is = false;
};

// What makes a database file a store's own.
struct Layout {
  const char* what;             // names the file in messages: "profile", "analytics"
  const char* fresh;            // what replaces a file moved aside: "a fresh profile"
  const char* table;            // the table that holds the store's data
  const char* missing_table;    // "a profile table", for the message about a foreign file
  std::int64_t application_id;  // PRAGMA application_id of the store's files
  // A sibling store's mark: such a file is refused untouched, never moved aside. 0: none.
  std::int64_t sibling_id = 0;
  const char* sibling_reason = "";
};

// Reads only: a file that turns out not to be ours stays byte for byte as it was. Our table,
// or our mark, makes the file ours; an empty database is ours to fill; anything else belongs
// to someone else.
Verdict Inspect(sqlite3* db, const Layout& layout);

// What a store does with a file that its inspection accepted.
struct Steps {
  // Further rules on top of Inspect (a newer layout, a file of a sibling store).
  std::function<void(Verdict*)> judge;
  // Reads the store's data; may turn the verdict into kUnreadable or kFailed. Optional.
  std::function<void(sqlite3*, Verdict*)> load;
  // Makes the connection ready to write: journal, then any missing layout steps.
  std::function<std::string(sqlite3*, const Verdict&)> prepare;
};

struct Opened {
  SqlitePtr db;  // null on failure
  std::string error;
  bool keep_as_is = false;  // the file must not be written (see Verdict)
};

// Opens or creates the file, creating missing parent folders. An unreadable file is moved
// aside under a timestamped name with a warning and a fresh file is started; a read-only
// file, or one that cannot be used, is refused untouched.
Opened OpenForWriting(const std::filesystem::path& path, const Layout& layout, const Steps& steps);
// A private copy of a database and its log, removed with it.
struct PrivateCopy {
  std::filesystem::path folder;
  PrivateCopy() = default;
  PrivateCopy(const PrivateCopy&) = delete;
  PrivateCopy& operator=(const PrivateCopy&) = delete;
  ~PrivateCopy();
};

struct ReadOnly {
  std::unique_ptr<PrivateCopy> copy;  // before db: the connection closes first
  SqlitePtr db;                       // null on failure, or when the file does not exist
  Verdict verdict;
  bool missing = false;
  std::string error;
};
// Opens an existing file only to read it: never creates, moves, migrates or writes anything,
// not even the log and index files beside it. judge as in Steps; optional. live: a writer is
// running on the file, so its log is read in place (the index file is the writer's, and
// changes anyway); otherwise a log left by a killed writer is read from a private copy, as
// reading it in place would rebuild the index file beside it.
ReadOnly OpenForReading(const std::filesystem::path& path, const Layout& layout,
                        const std::function<void(Verdict*)>& judge, bool live);

// A database in memory, set up by steps.prepare.
Opened OpenMemory(const Steps& steps, const char* failure);

}  // namespace hd::sqlite_file
