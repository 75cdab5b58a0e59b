#pragma once
// Analytics kept on the device: every progression event goes into an SQLite file of its own
// (or memory, for tests) with the wall-clock time it was recorded.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile/profile_store.h"
#include "platform/services/analytics_client.h"

namespace hd {

struct ProgressionEvent {
  std::int64_t id = 0;           // order of recording, from 1
  std::int64_t recorded_ms = 0;  // Unix time in milliseconds
  ProgressionStatus status = ProgressionStatus::kStart;
  std::string first_name;
  std::string second_name;
};

class AnalyticsStore : public AnalyticsClient {
 public:
  // The file keeps the newest kMaxStoredEvents events; older ones are dropped as new ones come.
  static constexpr std::int64_t kMaxStoredEvents = 10000;
  // Events waiting in memory while the file cannot be written; the oldest go first.
  static constexpr std::size_t kMaxPendingEvents = 1000;
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  struct OpenResult {
    std::unique_ptr<AnalyticsStore> store;
    std::string error;
  };
  // See analytics_db::OpenFile for what happens to a damaged file. clock defaults to the
  // system clock.
  static OpenResult Open(const std::filesystem::path& path, Clock clock = {});
  static std::unique_ptr<AnalyticsStore> InMemory(Clock clock = {});

  void Initialize() override { ++initializations_; }
  // Events are recorded whether or not Initialize came first: nothing the game reports is
  // dropped. A failed write is kept and retried (Flush, or the next event) in order.
  void RecordProgression(ProgressionStatus status, std::string_view first_name,
                         std::string_view second_name) override;
  void Flush() override;

  int initializations() const { return initializations_; }
  // Events written so far, oldest first; on a read error, an empty list and a logged error.
  std::vector<ProgressionEvent> Events() const;
  std::size_t PendingCount() const { return pending_.size(); }
  // Events dropped from memory because the file could not take them in time.
  std::uint64_t DroppedCount() const { return dropped_; }
  // Empty for an in-memory store.
  const std::filesystem::path& Path() const { return path_; }

 private:
  AnalyticsStore(SqlitePtr db, std::filesystem::path path, Clock clock);
  bool Write(const ProgressionEvent& e, std::string* error);

  SqlitePtr db_;
  std::filesystem::path path_;
  Clock clock_;
  int initializations_ = 0;
  std::vector<ProgressionEvent> pending_;
  std::uint64_t dropped_ = 0;
  bool failing_ = false;  // a failure is logged once per run of failures
};

// The analytics file that belongs to a profile: "<profile stem>-analytics.db" in the same
// folder, so each profile has its own events and the two files never coincide.
std::filesystem::path AnalyticsPathFor(const std::filesystem::path& profile_path);

// One JSON object a line, oldest first:
// {"id":1,"time":"2026-01-02T03:04:05.678Z","status":"start","names":["World0","Level1"]}
std::string EventsAsJsonLines(const std::vector<ProgressionEvent>& events);

struct AnalyticsDump {
  std::string text;   // empty when there is no file or no event
  std::string error;  // names the file; the file is left as it was
};
// Reads the events of an analytics file without changing it.
AnalyticsDump DumpAnalyticsJsonLines(const std::filesystem::path& path);

}  // namespace hd
