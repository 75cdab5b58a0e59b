#pragma once
// The player's profile: typed 32-bit values by key, kept in memory for reads and made durable
// in an SQLite file, one transaction per Commit (the engine commits at the end of every frame).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile/profile_lock.h"
#include "platform/profile/profile_path.h"

struct sqlite3;

namespace hd {

namespace profile_db {
class RowWriter;
}

struct SqliteCloser {
  void operator()(sqlite3* db) const;
};
using SqlitePtr = std::unique_ptr<sqlite3, SqliteCloser>;

// Marks a database file as Horn Dash's (PRAGMA application_id, "HDsh"). Every service that
// adds a table to the profile file sets it too, so the file is recognised as ours even
// before the profile table exists.
inline constexpr std::int32_t kProfileApplicationId = 0x48447368;
// Layout of the profile_values table (PRAGMA user_version).
inline constexpr int kProfileSchemaVersion = 1;

class ProfileStore {
 public:
  struct OpenResult {
    std::unique_ptr<ProfileStore> store;
    std::string error;
    bool bad_path = false;  // the path names something that is not a file, or has no folder
  };
  // Opens or creates the profile at path, creating missing parent folders. A file that is not
  // a readable profile database is moved aside in the same folder under a timestamped name
  // (with a warning naming both paths) and a fresh profile is started. error is set, and
  // store null, only when no profile can be opened at all.
  // The profile is locked for as long as the store lives: a second game on it is refused.
  // A profile of a newer layout is opened read-only, with a warning.
  static OpenResult Open(const std::filesystem::path& path);
  // A profile that lives only in memory; same behaviour, nothing on disk.
  static std::unique_ptr<ProfileStore> InMemory();

  // Writes not yet committed are dropped: a frame that never ended is lost, as after a kill.
  ~ProfileStore();
  ProfileStore(const ProfileStore&) = delete;
  ProfileStore& operator=(const ProfileStore&) = delete;

  bool HasKey(std::string_view key) const;
  // An absent key, or one holding the other type, reads 0.
  std::int32_t GetInt(std::string_view key) const;
  float GetFloat(std::string_view key) const;
  // A key holds one type at a time; the last write decides it.
  void SetInt(std::string_view key, std::int32_t v);
  void SetFloat(std::string_view key, float v);
  // Adds to an int key, stopping at the int32 limits instead of wrapping: a hand-edited
  // profile may hold any value. Returns the new value.
  std::int32_t AddInt(std::string_view key, std::int32_t delta);

  struct Entry {
    std::string key;
    bool is_float;
    std::int32_t int_value;
    float float_value;
  };
  // Every key, sorted by key bytes.
  std::vector<Entry> All() const;

  // Writes every change since the last successful commit in one transaction. On failure the
  // changes stay pending (the next commit retries them), an error naming the file is logged
  // and false is returned.
  bool Commit();
  bool HasPendingWrites() const { return !pending_.empty(); }
  // Commits that wrote something, so far: a backend that copies the file elsewhere (the
  // browser's IndexedDB) copies only after a change.
  std::uint64_t WritingCommits() const { return writing_commits_; }
  // Empty for an in-memory profile.
  const std::filesystem::path& Path() const { return path_; }

  // {"Cash": {"type": "int", "value": 0}, "power": {"type": "float", "value": 5.0}}, sorted
  // by key. A float that is not finite is written as null.
  std::string DumpJson() const;

  struct Value {
    bool is_float = false;
    std::int32_t int_value = 0;
    float float_value = 0.0f;
  };
  using ValueMap = std::map<std::string, Value, std::less<>>;
  using KeySet = std::set<std::string, std::less<>>;

  // Opens an existing profile only to read it (see profile_db::ReadFile): nothing on disk
  // changes, and the store never writes.
  static OpenResult ReadOnly(const std::filesystem::path& path);
  bool read_only() const { return read_only_; }

 private:
  ProfileStore(SqlitePtr db, std::filesystem::path path, ValueMap values);
  void Set(std::string_view key, const Value& v);

  SqlitePtr db_;
  std::filesystem::path path_;
  ValueMap values_;
  std::set<std::string, std::less<>> pending_;
  std::uint64_t writing_commits_ = 0;
  KeySet unusable_;  // rows of the file this version cannot use: never written
  bool read_only_ = false;
  std::unique_ptr<ProfileLock> lock_;
  std::string last_commit_error_;  // non-empty while commits keep failing; limits log noise
  // Declared after db_: its statements are finalized before the connection closes.
  std::unique_ptr<profile_db::RowWriter> writer_;
};

}  // namespace hd
