// Progression events: what is stored, in which order, with which time, and how the dump
// prints them.
#include <chrono>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/services/analytics_store.h"
#include "tests/platform/profile/profile_test_util.h"

namespace hd {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using ::testing::ElementsAre;

using Status = ProgressionStatus;

// Records progression events through a store and checks what comes back, either as stored events
// or as dumped JSON lines. A stepping clock replaces the system clock where times are checked, so
// each can be worked out in advance. For the dump tests the store is closed first, so the lines
// come from the file and not from memory. Small conversions, such as time text, status names and
// the file's path, are checked on their own.
struct Recorded {
  Status status;
  std::string first;
  std::string second;
};

// A clock that starts at a fixed instant and moves 1.5 s per reading.
AnalyticsStore::Clock SteppingClock(std::int64_t start_ms) {
  // The instant is shared, so every copy of the returned function advances the same clock.
  // Starting at 1000, the readings are 1000, 2500, 4000.
  auto now = std::make_shared<std::int64_t>(start_ms);
  return [now] {
    const auto t = std::chrono::system_clock::time_point(std::chrono::milliseconds(*now));
    *now += 1500;
    return t;
  };
}

// Each line must be a complete JSON document ending in a newline; invalid JSON throws and fails
// the test. Empty text gives no lines.
std::vector<nlohmann::json> ParseLines(const std::string& text) {
  std::vector<nlohmann::json> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    EXPECT_NE(end, std::string::npos) << "the last line has no newline";
    out.push_back(nlohmann::json::parse(text.substr(start, end - start)));
    start = end + 1;
  }
  return out;
}

class EventOrder : public ::testing::TestWithParam<std::vector<Recorded>> {};

TEST_P(EventOrder, FileKeepsEveryEventAndDumpsThemOldestFirst) {
  TempDir dir;
  const fs::path path = dir / "profile-analytics.db";
  const std::int64_t start = 1767225600000;  // 2026-01-01T00:00:00Z
  {
    auto opened = AnalyticsStore::Open(path, SteppingClock(start));
    ASSERT_NE(opened.store, nullptr) << opened.error;
    for (const Recorded& r : GetParam())
      opened.store->RecordProgression(r.status, r.first, r.second);
  }
  const AnalyticsDump dump = DumpAnalyticsJsonLines(path);
  ASSERT_EQ(dump.error, "");
  const std::vector<nlohmann::json> lines = ParseLines(dump.text);
  ASSERT_EQ(lines.size(), GetParam().size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Recorded& r = GetParam()[i];
    // Ids in a new file count from 1, while the index counts from 0.
    EXPECT_EQ(lines[i]["id"], i + 1);
    EXPECT_EQ(lines[i]["status"], std::string(ProgressionStatusName(r.status)));
    EXPECT_EQ(lines[i]["names"], nlohmann::json({r.first, r.second}));
  }
  // The clock is read once per event and not on opening: the first event gets the start instant
  // itself, the second one 1.5 s later.
  if (!lines.empty()) {
    EXPECT_EQ(lines[0]["time"], "2026-01-01T00:00:00.000Z");
  }
  if (lines.size() > 1) {
    EXPECT_EQ(lines[1]["time"], "2026-01-01T00:00:01.500Z");
  }
}

// The empty sequence must give an empty dump without an error. An empty second name must still
// appear as the second entry in names.
INSTANTIATE_TEST_SUITE_P(
    Sequences, EventOrder,
    ::testing::Values(std::vector<Recorded>{},
                      std::vector<Recorded>{{Status::kStart, "World0", "Level1"}},
                      std::vector<Recorded>{{Status::kStart, "World0", "Level1"},
                                            {Status::kFail, "World0", "Level1"},
                                            {Status::kStart, "World0", "Level1"},
                                            {Status::kComplete, "World0", "Level1"},
                                            {Status::kStart, "World1", "Level2"}},
                      // Names reach the file as bound values: quotes and SQL are plain text, and
                      // JSON escapes what it must.
                      std::vector<Recorded>{
                          {Status::kStart, "W'); DROP TABLE progression_events; --", ""},
                          {Status::kFail, "quote \" back\\slash", "line\nbreak\ttab"},
                          {Status::kComplete, "Bühne", "レベル"}}));

TEST(AnalyticsStore, EventsSurviveReopeningAndNewOnesFollowTheOldOnes) {
  TempDir dir;
  const fs::path path = dir / "a.db";
  // Each pass opens the same file and closes it again at the end of the loop body, so an event
  // survives only if it reached the disk.
  for (int run = 0; run < 3; ++run) {
    auto opened = AnalyticsStore::Open(path);
    ASSERT_NE(opened.store, nullptr) << opened.error;
    opened.store->RecordProgression(Status::kStart, "World" + std::to_string(run), "Level1");
  }
  auto opened = AnalyticsStore::Open(path);
  ASSERT_NE(opened.store, nullptr);
  std::vector<std::string> names;
  for (const ProgressionEvent& e : opened.store->Events()) names.push_back(e.first_name);
  EXPECT_THAT(names, ElementsAre("World0", "World1", "World2"));
}

TEST(AnalyticsStore, InMemoryStoreRecordsAndCountsInitialisations) {
  auto store = AnalyticsStore::InMemory(SteppingClock(1000));
  EXPECT_EQ(store->initializations(), 0);
  store->Initialize();
  store->RecordProgression(Status::kStart, "World0", "Level1");
  store->RecordProgression(Status::kComplete, "World0", "Level1");
  EXPECT_EQ(store->initializations(), 1);
  const std::vector<ProgressionEvent> events = store->Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].status, Status::kStart);
  // The first event has the clock's first reading, which shows that Initialize does not use one
  // up.
  EXPECT_EQ(events[0].recorded_ms, 1000);
  EXPECT_EQ(events[1].status, Status::kComplete);
  EXPECT_EQ(events[1].recorded_ms, 2500);
  EXPECT_EQ(store->PendingCount(), 0u);
  // A store in memory has no file, so its path is empty.
  EXPECT_EQ(store->Path(), fs::path());
}

TEST(AnalyticsStore, TimesBeforeTheEpochKeepAPositiveFraction) {
  ProgressionEvent e;
  e.id = 1;
  // One millisecond before the epoch. Division that rounds towards zero would give second 0 and a
  // fraction of -1; rounding down gives the second before the epoch plus 999 ms.
  e.recorded_ms = -1;
  const auto lines = ParseLines(EventsAsJsonLines({e}));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["time"], "1969-12-31T23:59:59.999Z");
}

TEST(AnalyticsStore, StatusNamesRoundTrip) {
  for (Status s : {Status::kStart, Status::kComplete, Status::kFail}) {
    EXPECT_EQ(ProgressionStatusFromName(ProgressionStatusName(s)), s);
  }
  // Names are case-sensitive, and an unknown one gives no value instead of a default status.
  EXPECT_EQ(ProgressionStatusFromName("Start"), std::nullopt);
  EXPECT_EQ(ProgressionStatusFromName(""), std::nullopt);
}

TEST(AnalyticsPath, LivesBesideTheProfileAndNeverIsTheProfile) {
  // The suffix goes between the file's stem and its extension, and the folder stays the same.
  EXPECT_EQ(AnalyticsPathFor("/data/horndash/profile.db"), "/data/horndash/profile-analytics.db");
  EXPECT_EQ(AnalyticsPathFor("run.db"), "run-analytics.db");
  // The awkward inputs: a path that already has the suffix, one without an extension, and a dot
  // file whose whole name is its stem. An unchanged path would make the store open the profile
  // itself.
  for (const char* p : {"/x/profile.db", "/x/profile-analytics.db", "/x/a", "/x/.db"}) {
    EXPECT_NE(AnalyticsPathFor(p), fs::path(p)) << p;
  }
}

}  // namespace
}  // namespace hd
