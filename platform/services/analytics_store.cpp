/*
 * Records progression events through a queue in memory: each new event joins the end, and Flush
 * writes from the front into SQLite, so a first attempt and a retry take the same path and keep
 * their order. Write inserts one event and then trims the table to its newest rows. Without a
 * database every write fails and events stay queued up to the cap. ReadEvents serves both the live
 * store and the dump, which opens the file for reading and formats its rows as JSON lines.
 */
#include "platform/services/analytics_store.h"

#include <sqlite3.h>

#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/services/analytics_file.h"
#include "platform/profile/sqlite_util.h"

namespace hd {
namespace fs = std::filesystem;

namespace {

using sqlite_util::ErrorText;

std::int64_t ToMs(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// Formats UTC with three digits of milliseconds. For example, -1 ms divides to 0 s and -1 ms,
// which the floor turns into -1 s and 999 ms: 1969-12-31T23:59:59.999Z.
std::string IsoTime(std::int64_t ms) {
  std::int64_t seconds = ms / 1000;
  std::int64_t rest = ms % 1000;
  if (rest < 0) {  // before 1970: floor, so the fraction stays positive
    rest += 1000;
    --seconds;
  }
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[40];
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(rest));
  return text;
}

// The text is fetched before its byte count, so the count is that of the UTF-8 form. Passing the
// length keeps embedded zero bytes, and a NULL column gives an empty string.
std::string Text(sqlite3_stmt* st, int column) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st, column)))
           : std::string();
}

// Appends rows as it steps, so after an error the list may hold part of the table and the caller
// must not use it.
int ReadEvents(sqlite3* db, std::vector<ProgressionEvent>* out) {
  sqlite_util::Statement st;
  int rc = sqlite3_prepare_v2(db,
                              "SELECT id, recorded_ms, status, first_name, second_name "
                              "FROM progression_events ORDER BY id",
                              -1, &st.s, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
    ProgressionEvent e;
    e.id = sqlite3_column_int64(st.s, 0);
    e.recorded_ms = sqlite3_column_int64(st.s, 1);
    // The table's CHECK admits only the three names.
    e.status = ProgressionStatusFromName(Text(st.s, 2)).value_or(ProgressionStatus::kStart);
    e.first_name = Text(st.s, 3);
    e.second_name = Text(st.s, 4);
    out->push_back(std::move(e));
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string Where(const fs::path& path) {
  return path.empty() ? std::string("in-memory analytics") : "analytics \"" + path.string() + "\"";
}

}  // namespace

AnalyticsStore::AnalyticsStore(SqlitePtr db, fs::path path, Clock clock)
    : db_(std::move(db)), path_(std::move(path)), clock_(std::move(clock)) {
  // Calling an empty std::function throws, so the default is set before any event can ask for the
  // time.
  if (!clock_) clock_ = [] { return std::chrono::system_clock::now(); };
}

AnalyticsStore::OpenResult AnalyticsStore::Open(const fs::path& path, Clock clock) {
  analytics_db::Opened opened = analytics_db::OpenFile(path);
  if (!opened.db) return {nullptr, std::move(opened.error)};
  return {std::unique_ptr<AnalyticsStore>(
              new AnalyticsStore(std::move(opened.db), path, std::move(clock))),
          {}};
}

std::unique_ptr<AnalyticsStore> AnalyticsStore::InMemory(Clock clock) {
  analytics_db::Opened opened = analytics_db::OpenMemory();
  if (!opened.db) LogError(opened.error);  // then every event waits in memory
  return std::unique_ptr<AnalyticsStore>(
      new AnalyticsStore(std::move(opened.db), {}, std::move(clock)));
}

void AnalyticsStore::RecordProgression(ProgressionStatus status, std::string_view first_name,
                                       std::string_view second_name) {
  ProgressionEvent e;
  e.recorded_ms = ToMs(clock_());
  e.status = status;
  e.first_name = first_name;
  e.second_name = second_name;
  // Room is made before the push, so the queue never exceeds the cap. The warning comes with the
  // first drop only; later ones just raise the count.
  if (pending_.size() >= kMaxPendingEvents) {
    pending_.erase(pending_.begin());
    if (dropped_++ == 0) {
      LogWarning(Where(path_) + ": more than " + std::to_string(kMaxPendingEvents) +
                 " events wait to be written; dropping the oldest");
    }
  }
  pending_.push_back(std::move(e));
  Flush();
}

// Stops at the first failure, since writing later events past a stuck one would give them lower
// ids and break the order. A lasting failure therefore costs one attempted write per call, however
// long the queue is.
void AnalyticsStore::Flush() {
  std::size_t written = 0;
  std::string error;
  while (written < pending_.size() && Write(pending_[written], &error)) ++written;
  // Only the written front part goes; the event that failed stays first in line for the next call.
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(written));
  if (pending_.empty()) {
    if (failing_) LogInfo(Where(path_) + ": the events that waited are written now");
    failing_ = false;
  } else if (!failing_) {
    failing_ = true;
    LogError("cannot write to " + Where(path_) + ": " + error + "; " +
             std::to_string(pending_.size()) + " event(s) kept in memory, retrying");
  }
}

bool AnalyticsStore::Write(const ProgressionEvent& e, std::string* error) {
  if (!db_) {
    *error = "no database";
    return false;
  }
  sqlite_util::Statement st;
  int rc = sqlite3_prepare_v2(db_.get(),
                              "INSERT INTO progression_events "
                              "(recorded_ms, status, first_name, second_name) "
                              "VALUES (?1, ?2, ?3, ?4)",
                              -1, &st.s, nullptr);
  if (rc == SQLITE_OK) {
    const std::string_view status = ProgressionStatusName(e.status);
    sqlite3_bind_int64(st.s, 1, e.recorded_ms);
    // SQLITE_STATIC makes SQLite use these bytes without copying them; the literals and the
    // strings in e outlive the step below.
    sqlite3_bind_text(st.s, 2, status.data(), static_cast<int>(status.size()), SQLITE_STATIC);
    sqlite3_bind_text(st.s, 3, e.first_name.data(), static_cast<int>(e.first_name.size()),
                      SQLITE_STATIC);
    sqlite3_bind_text(st.s, 4, e.second_name.data(), static_cast<int>(e.second_name.size()),
                      SQLITE_STATIC);
    rc = sqlite3_step(st.s);
  }
  if (rc == SQLITE_DONE) {
    // Keep the table to the newest events. Ids only grow, so this is one range on the key.
    const std::int64_t oldest_kept = sqlite3_last_insert_rowid(db_.get()) - kMaxStoredEvents + 1;
    if (oldest_kept > 1) {
      sqlite_util::Statement trim;
      if (sqlite3_prepare_v2(db_.get(), "DELETE FROM progression_events WHERE id < ?1", -1, &trim.s,
                             nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(trim.s, 1, oldest_kept);
        sqlite3_step(trim.s);  // a failed trim is retried with the next event
      }
    }
    // Success even if the trim failed: the event is stored, and returning false would make Flush
    // insert it a second time.
    return true;
  }
  *error = ErrorText(db_.get());
  return false;
}

std::vector<ProgressionEvent> AnalyticsStore::Events() const {
  std::vector<ProgressionEvent> out;
  if (!db_) return out;
  if (ReadEvents(db_.get(), &out) != SQLITE_OK) {
    LogError("cannot read " + Where(path_) + ": " + ErrorText(db_.get()));
    // Drops the rows read before the error, so callers never get a partial list.
    out.clear();
  }
  return out;
}

fs::path AnalyticsPathFor(const fs::path& profile_path) {
  // For example, saves/player.db gives saves/player-analytics.db.
  return profile_path.parent_path() / (profile_path.stem().string() + "-analytics.db");
}

std::string EventsAsJsonLines(const std::vector<ProgressionEvent>& events) {
  std::string out;
  for (const ProgressionEvent& e : events) {
    // The ordered type keeps keys as inserted; the plain json type would sort them by name.
    nlohmann::ordered_json line;
    line["id"] = e.id;
    line["time"] = IsoTime(e.recorded_ms);
    line["status"] = std::string(ProgressionStatusName(e.status));
    line["names"] = {e.first_name, e.second_name};
    // Names are the game's own text; bytes that are not UTF-8 become U+FFFD, not an error.
    out += line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    out += '\n';
  }
  return out;
}

AnalyticsDump DumpAnalyticsJsonLines(const fs::path& path) {
  AnalyticsDump dump;
  analytics_db::Opened opened = analytics_db::OpenExisting(path);
  // A null database is not always an error: a missing file leaves both text and error empty.
  if (!opened.db) {
    dump.error = std::move(opened.error);
    return dump;
  }
  std::vector<ProgressionEvent> events;
  if (ReadEvents(opened.db.get(), &events) != SQLITE_OK) {
    dump.error = "cannot read analytics \"" + path.string() + "\": " + ErrorText(opened.db.get());
    return dump;
  }
  dump.text = EventsAsJsonLines(events);
  return dump;
}

}  // namespace hd
