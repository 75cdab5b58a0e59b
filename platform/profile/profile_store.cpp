/*
 * Answers reads from a sorted map and uses the database to load values and to save changes. The
 * setters meet in Set, which updates the map and notes the key in pending_. Commit looks up the
 * current value of those keys and passes them to a RowWriter, so a key changed ten times between
 * commits costs one row. A key leaves pending_ only when a commit succeeds or the store is
 * read-only.
 */
#include "platform/profile/profile_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/number_text.h"
#include "platform/profile/profile_database.h"
#include "platform/profile/profile_rows.h"
#include "platform/profile/sqlite_util.h"

namespace hd {

void SqliteCloser::operator()(sqlite3* db) const {
  // The v2 form puts off the real close while statements are still open, instead of refusing it.
  sqlite3_close_v2(db);
}

namespace {

std::unique_ptr<ProfileStore> Nothing() {
  return nullptr;
}

}  // namespace

ProfileStore::OpenResult ProfileStore::Open(const std::filesystem::path& path) {
  // The folder first: the lock file lives beside the profile.
  if (std::string e = sqlite_util::PrepareFilePath(path, "profile"); !e.empty()) {
    return {Nothing(), std::move(e), profile_db::BadPath(path)};
  }
  // Locked before OpenFile, which may move the file aside or migrate it; neither may happen under
  // another running game. A null lock without an error means the folder is not writable, and
  // opening goes on without one. Until the store takes it over, an early return releases the lock.
  ProfileLock::Result lock = ProfileLock::Acquire(path);
  if (!lock.error.empty()) return {Nothing(), std::move(lock.error), false};
  profile_db::Opened opened = profile_db::OpenFile(path);
  if (!opened.ok) return {Nothing(), std::move(opened.error), opened.bad_path};
  std::unique_ptr<ProfileStore> store(
      new ProfileStore(std::move(opened.db), path, std::move(opened.values)));
  store->unusable_ = std::move(opened.unusable);
  store->read_only_ = opened.read_only;
  store->lock_ = std::move(lock.lock);
  if (store->read_only_) {
    LogWarning("profile " + sqlite_util::Quoted(path) +
               " was written by a newer version of the game; playing it without saving");
  }
  return {std::move(store), {}, false};
}

// Takes no lock and keeps no connection: the values are copied into memory once, and with
// read_only_ set Commit returns before it would need a database.
ProfileStore::OpenResult ProfileStore::ReadOnly(const std::filesystem::path& path) {
  profile_db::Opened opened = profile_db::ReadFile(path);
  if (!opened.ok) return {Nothing(), std::move(opened.error), false};
  std::unique_ptr<ProfileStore> store(new ProfileStore(nullptr, path, std::move(opened.values)));
  store->unusable_ = std::move(opened.unusable);
  store->read_only_ = true;
  return {std::move(store), {}, false};
}

std::unique_ptr<ProfileStore> ProfileStore::InMemory() {
  profile_db::Opened opened = profile_db::OpenMemory();
  // With a null db_, reads and setters still work, but a Commit with changes fails with "no
  // database connection" and keeps them pending.
  if (!opened.db) LogError(opened.error);  // only out of memory; the map still works
  return std::unique_ptr<ProfileStore>(new ProfileStore(std::move(opened.db), {}, {}));
}

ProfileStore::ProfileStore(SqlitePtr db, std::filesystem::path path, ValueMap values)
    : db_(std::move(db)), path_(std::move(path)), values_(std::move(values)) {}

// Defined here because the header only forward-declares RowWriter, and destroying the unique_ptr
// to it needs the complete type.
ProfileStore::~ProfileStore() = default;

bool ProfileStore::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

std::int32_t ProfileStore::GetInt(std::string_view key) const {
  const auto it = values_.find(key);
  return it != values_.end() && !it->second.is_float ? it->second.int_value : 0;
}

float ProfileStore::GetFloat(std::string_view key) const {
  const auto it = values_.find(key);
  return it != values_.end() && it->second.is_float ? it->second.float_value : 0.0f;
}

void ProfileStore::SetInt(std::string_view key, std::int32_t v) {
  Set(key, {false, v, 0.0f});
}

std::int32_t ProfileStore::AddInt(std::string_view key, std::int32_t delta) {
  // Summed in 64 bits so that it cannot overflow before the clamp: 2147483647 plus 1 stays
  // 2147483647. A missing key or one holding a float counts as 0, so adding 5 makes it the int 5.
  const std::int64_t sum = std::int64_t{GetInt(key)} + delta;
  const std::int32_t v = static_cast<std::int32_t>(std::clamp<std::int64_t>(
      sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  SetInt(key, v);
  return v;
}

void ProfileStore::SetFloat(std::string_view key, float v) {
  Set(key, {true, 0, v});
}

// A new key is always marked for writing, even with the value 0, because its presence alone
// changes what HasKey answers.
void ProfileStore::Set(std::string_view key, const Value& v) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), v).first;
  } else {
    const Value& old = it->second;
    // Bitwise for floats, so -0.0 versus 0.0 and NaN payloads count as changes. A key whose
    // value is unchanged needs no write: memory and file already agree, or it is pending.
    const bool same =
        old.is_float == v.is_float &&
        (v.is_float ? std::memcmp(&old.float_value, &v.float_value, sizeof(float)) == 0
                    : old.int_value == v.int_value);
    if (same) return;
    it->second = v;
  }
  // Only the key is stored, not the value. Looking it up first avoids building a string for a key
  // that is already pending.
  if (pending_.find(key) == pending_.end()) pending_.emplace(key);
}

std::vector<ProfileStore::Entry> ProfileStore::All() const {
  std::vector<Entry> out;
  out.reserve(values_.size());
  for (const auto& [key, v] : values_) out.push_back({key, v.is_float, v.int_value, v.float_value});
  return out;
}

bool ProfileStore::Commit() {
  // Dropping the changes makes Commit report success, so a caller is not told of a failure each
  // frame and the set does not grow. The new values remain readable in memory.
  if (read_only_) pending_.clear();  // said once when it was opened
  if (pending_.empty()) return true;
  std::string error;
  if (!db_) {
    error = "no database connection";
  } else {
    std::vector<profile_db::Row> rows;
    rows.reserve(pending_.size());
    for (const std::string& key : pending_) {
      // A key whose row could not be used may be set and read during this session, but it is left
      // out here so that its row stays as it was. Each Row only views the string in pending_,
      // which therefore must not change until Write returns. The lookup finds a value because Set
      // fills values_ first and nothing erases from it.
      if (unusable_.find(key) == unusable_.end()) rows.emplace_back(key, values_.find(key)->second);
    }
    if (!writer_) writer_ = std::make_unique<profile_db::RowWriter>(db_.get());
    error = writer_->Write(rows);
  }
  const std::string where = path_.empty() ? "in memory" : sqlite_util::Quoted(path_);
  if (error.empty()) {
    pending_.clear();
    ++writing_commits_;
    // Logged only after an earlier failure; clearing the text afterwards lets the same error be
    // reported again if it returns later.
    if (!last_commit_error_.empty()) LogInfo("profile " + where + " saved again");
    last_commit_error_.clear();
    return true;
  }
  // A commit is tried every frame; say it once per kind of failure, not sixty times a second.
  if (error != last_commit_error_) {
    LogError("cannot save profile " + where + ": " + error + "; keeping " +
             std::to_string(pending_.size()) + " changed keys and retrying");
    last_commit_error_ = error;
  }
  return false;
}

namespace {

// The text 5 becomes 5.0, while 0.5 and 1e+20 already show that they are floats and stay as they
// are.
std::string FloatJson(float f) {
  if (!std::isfinite(f)) return "null";  // JSON has no NaN or infinity
  std::string text = ShortestFloat(f);
  // Shortest text that reads back as the same float; keep it visibly a float.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string ProfileStore::DumpJson() const {
  std::string out = "{";
  bool first = true;
  for (const auto& [key, v] : values_) {
    // The separator goes before each entry except the first, so an empty profile gives {}.
    if (!first) out += ", ";
    first = false;
    // Invalid UTF-8 in a key shows as U+FFFD rather than making the output invalid JSON.
    out += nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    out += v.is_float ? ": {\"type\": \"float\", \"value\": " + FloatJson(v.float_value)
                      : ": {\"type\": \"int\", \"value\": " + std::to_string(v.int_value);
    out += "}";
  }
  out += "}";
  return out;
}

}  // namespace hd
