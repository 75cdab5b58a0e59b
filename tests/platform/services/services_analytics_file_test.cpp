// The analytics file: damaged or foreign files are set aside with a message, the profile and
// newer files are never touched, the dump changes nothing, and failed writes wait in memory.
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/services/analytics_file.h"
#include "platform/services/analytics_store.h"
#include "tests/platform/profile/profile_test_util.h"

namespace hd {
namespace {

namespace fs = std::filesystem;
using test::LogCapture;
using test::RawDb;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;
using ::testing::HasSubstr;

// Checks what opening, dumping and writing the analytics store do to the file on disk, each test
// in its own temporary folder. Helpers build damaged contents and look for files renamed out of
// the way, while a raw database connection prepares foreign files, reads marks back or makes the
// store's writes fail. Many checks compare the file's bytes before and after a call, since a
// refused or dumped file must not change at all. Connections that prepare a file are closed before
// its bytes are read.
std::vector<fs::path> SetAside(const fs::path& dir, const std::string& name) {
  std::vector<fs::path> out;
  // The dots in the name are escaped so they match only dots. What follows is eight digits, six
  // digits and an optional counter, so both a plain name and one ending in -1 after the digits are
  // found.
  const std::regex pattern(std::regex_replace(name, std::regex(R"(\.)"), R"(\.)") +
                           R"(\.unreadable-\d{8}-\d{6}(-\d+)?)");
  for (const auto& e : fs::directory_iterator(dir)) {
    if (std::regex_match(e.path().filename().string(), pattern)) out.push_back(e.path());
  }
  return out;
}

std::string RandomBytes(std::size_t n) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 rng(99);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(rng());
  return out;
}

// Returns the bytes of a real analytics file holding the given number of events. The inner block
// destroys the store first, so the bytes are read from a closed file. The 200-character names make
// it large: 100 events carry at least 20,000 bytes, well beyond the 6000 that the truncated case
// keeps.
std::string AnalyticsFileBytes(const fs::path& scratch, int events) {
  {
    auto opened = AnalyticsStore::Open(scratch);
    EXPECT_NE(opened.store, nullptr) << opened.error;
    for (int i = 0; i < events; ++i) {
      opened.store->RecordProgression(ProgressionStatus::kStart, "World" + std::to_string(i),
                                      std::string(200, 'x'));
    }
  }
  return ReadBytes(scratch);
}

struct BadFile {
  const char* label;
  // A function rather than a string, because the scratch path exists only once the test has made
  // its folder.
  std::function<std::string(const fs::path& scratch)> bytes;
  const char* reason;
};

class DamagedAnalyticsFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(DamagedAnalyticsFile, IsSetAsideWithAMessageAndAFreshFileStarts) {
  TempDir dir;
  const fs::path path = dir / "profile-analytics.db";
  // Made before the log capture starts, so messages from building the scratch file are not counted
  // below.
  const std::string bytes = GetParam().bytes(dir / "scratch.db");
  WriteBytes(path, bytes);
  LogCapture log;
  auto opened = AnalyticsStore::Open(path);
  ASSERT_NE(opened.store, nullptr) << opened.error;
  EXPECT_TRUE(opened.store->Events().empty());
  // The replacement must accept events, not merely open.
  opened.store->RecordProgression(ProgressionStatus::kStart, "World0", "Level1");
  EXPECT_EQ(opened.store->Events().size(), 1u);

  const std::vector<fs::path> aside = SetAside(dir.path(), "profile-analytics.db");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadBytes(aside[0]), bytes) << "the old file must be kept as it was";
  ASSERT_EQ(log.Count(LogLevel::Warning), 1);
  const std::string& line = log.lines().back().text;
  EXPECT_THAT(line, HasSubstr(path.string()));
  EXPECT_THAT(line, HasSubstr(aside[0].string()));
  EXPECT_THAT(line, HasSubstr(GetParam().reason));
}

// Garbage and text lack the SQLite header, so they are not databases at all. The truncated file
// keeps its header and loses later pages, which is why its reason differs.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedAnalyticsFile,
    ::testing::Values(
        BadFile{"Garbage", [](const fs::path&) { return RandomBytes(8192); }, "not a database"},
        BadFile{"Text", [](const fs::path&) { return std::string("World0,Level1\n"); },
                "not a database"},
        BadFile{"Truncated",
                [](const fs::path& s) { return AnalyticsFileBytes(s, 100).substr(0, 6000); },
                "malformed"}),
    [](const auto& info) { return std::string(info.param.label); });

// Files that are not ours to replace: the open fails and they stay byte for byte.
struct Untouchable {
  const char* label;
  // SQL run on a new database to give it the contents under test.
  std::string setup;
  // Text that must appear in the errors of both the open and the dump.
  const char* error;
};

// Stamps the profile's id into the database header. The closing semicolon lets a case append
// further statements.
const std::string kMarkProfile =
    "PRAGMA application_id = " + std::to_string(kProfileApplicationId) + ";";
const std::string kMarkAnalytics =
    "PRAGMA application_id = " + std::to_string(analytics_db::kAnalyticsApplicationId) + ";";

class UntouchableFile : public ::testing::TestWithParam<Untouchable> {};

TEST_P(UntouchableFile, IsRefusedAndLeftAsItWas) {
  TempDir dir;
  const fs::path path = dir / "x.db";
  {
    // The raw connection ends with this block, so the bytes read next are the finished file.
    RawDb db(path);
    ASSERT_EQ(db.Exec(GetParam().setup), "");
  }
  const std::string before = ReadBytes(path);
  auto opened = AnalyticsStore::Open(path);
  EXPECT_EQ(opened.store, nullptr);
  EXPECT_THAT(opened.error, HasSubstr(path.string()));
  EXPECT_THAT(opened.error, HasSubstr(GetParam().error));
  const AnalyticsDump dump = DumpAnalyticsJsonLines(path);
  EXPECT_THAT(dump.error, HasSubstr(GetParam().error));
  // Compared after both the open and the dump, so neither may have written to the file.
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_TRUE(SetAside(dir.path(), "x.db").empty());
}

// The id is judged before the tables: a profile without a single table is still refused as a
// profile. A file with no id is judged by its tables instead, and one with the analytics id is
// still refused when its layout number, here 9, is newer than the game knows.
INSTANTIATE_TEST_SUITE_P(
    Files, UntouchableFile,
    ::testing::Values(
        Untouchable{
            "Profile",
            kMarkProfile + "CREATE TABLE profile_values (key BLOB PRIMARY KEY, type TEXT, value)",
            "it is the game's profile"},
        Untouchable{"EmptyProfile", kMarkProfile, "it is the game's profile"},
        // Another program's readable database is its own: refused, never moved aside.
        Untouchable{"OtherProgram", "PRAGMA application_id = 7; CREATE TABLE t(x)",
                    "another program, id 0x00000007"},
        Untouchable{"UnmarkedTables", "CREATE TABLE notes(x)", "without an events table"},
        Untouchable{"NewerLayout",
                    kMarkAnalytics + "PRAGMA user_version = 9;"
                                     "CREATE TABLE progression_events (id INTEGER PRIMARY KEY)",
                    "newer version of the game (layout 9)"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(AnalyticsFile, APlayersProfileGivenByMistakeKeepsItsProgress) {
  TempDir dir;
  const fs::path path = dir / "profile.db";
  {
    auto profile = test::OpenOrFail(path);
    profile->SetInt("Cash", 1234);
    ASSERT_TRUE(profile->Commit());
  }
  // Taken after the commit and after the profile is closed, so a later difference could only come
  // from the analytics open.
  const std::string before = ReadBytes(path);
  EXPECT_EQ(AnalyticsStore::Open(path).store, nullptr);
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(test::OpenOrFail(path)->GetInt("Cash"), 1234);
}

TEST(AnalyticsFile, MarksItsFileAsAnalyticsNotProfile) {
  // With equal ids, the header could not tell a profile from an analytics file.
  static_assert(analytics_db::kAnalyticsApplicationId != kProfileApplicationId);
  TempDir dir;
  const fs::path path = dir / "a.db";
  // The store is a temporary that is gone after this statement, so the marks are read from a
  // closed file.
  ASSERT_NE(AnalyticsStore::Open(path).store, nullptr);
  RawDb db(path);
  EXPECT_EQ(db.Int("PRAGMA application_id"), analytics_db::kAnalyticsApplicationId);
  EXPECT_EQ(db.Int("PRAGMA user_version"), analytics_db::kAnalyticsSchemaVersion);
}

TEST(AnalyticsFile, OpenCreatesMissingFolders) {
  TempDir dir;
  const fs::path path = dir / "a" / "b" / "events.db";
  auto opened = AnalyticsStore::Open(path);
  ASSERT_NE(opened.store, nullptr) << opened.error;
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(opened.store->Path(), path);
}

TEST(AnalyticsFile, FolderInPlaceOfTheFileIsReported) {
  TempDir dir;
  fs::create_directory(dir / "a.db");
  auto opened = AnalyticsStore::Open(dir / "a.db");
  EXPECT_EQ(opened.store, nullptr);
  EXPECT_THAT(opened.error, HasSubstr("not a regular file"));
  EXPECT_THAT(DumpAnalyticsJsonLines(dir / "a.db").error, HasSubstr("not a regular file"));
}

// For a dump, a missing file is an empty success. It must not create one, as opening a store
// would.
TEST(AnalyticsDumpTest, MissingFileDumpsNothingAndCreatesNothing) {
  TempDir dir;
  const AnalyticsDump dump = DumpAnalyticsJsonLines(dir / "none.db");
  EXPECT_EQ(dump.error, "");
  EXPECT_EQ(dump.text, "");
  EXPECT_FALSE(fs::exists(dir / "none.db"));
}

// A dump only reads: where opening a store would move the damaged file aside, the dump reports it
// and leaves it in place.
TEST(AnalyticsDumpTest, DamagedFileIsReportedAndKept) {
  TempDir dir;
  const fs::path path = dir / "a.db";
  const std::string bytes = RandomBytes(4096);
  WriteBytes(path, bytes);
  const AnalyticsDump dump = DumpAnalyticsJsonLines(path);
  EXPECT_THAT(dump.error, HasSubstr(path.string()));
  EXPECT_THAT(dump.error, HasSubstr("not a readable analytics database"));
  EXPECT_EQ(ReadBytes(path), bytes);
  EXPECT_TRUE(SetAside(dir.path(), "a.db").empty());
}

TEST(AnalyticsDumpTest, ReadsEventsWhileTheGameStillHasTheFileOpen) {
  TempDir dir;
  const fs::path path = dir / "a.db";
  auto opened = AnalyticsStore::Open(path);
  ASSERT_NE(opened.store, nullptr);
  opened.store->RecordProgression(ProgressionStatus::kStart, "World0", "Level1");
  // The store is still open, so the event must already be in the file and readable through a
  // second connection.
  const AnalyticsDump dump = DumpAnalyticsJsonLines(path);
  EXPECT_EQ(dump.error, "");
  // Matched as plain text, so the order of the keys and the lack of spaces matter too.
  EXPECT_THAT(dump.text, HasSubstr(R"("status":"start","names":["World0","Level1"])"));
}

TEST(AnalyticsStoreWrites, EventsWaitInOrderWhileTheFileIsLockedAndAreWrittenLater) {
  TempDir dir;
  const fs::path path = dir / "a.db";
  auto opened = AnalyticsStore::Open(path);
  ASSERT_NE(opened.store, nullptr);
  AnalyticsStore& store = *opened.store;
  // Written before the lock is taken, so it is already in the file when the later two have to
  // wait.
  store.RecordProgression(ProgressionStatus::kStart, "World0", "Level1");
  LogCapture log;
  {
    RawDb other(path);
    // An exclusive transaction on another connection makes the store's writes fail until the
    // rollback.
    ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), "");
    store.RecordProgression(ProgressionStatus::kFail, "World0", "Level1");
    store.RecordProgression(ProgressionStatus::kStart, "World0", "Level1");
    // This attempt fails as well, but it belongs to the same run of failures and adds no second
    // message.
    store.Flush();
    EXPECT_EQ(store.PendingCount(), 2u);
    ASSERT_EQ(log.Count(LogLevel::Error), 1) << "one message per run of failures";
    EXPECT_THAT(log.lines().back().text, HasSubstr(path.string()));
    EXPECT_THAT(log.lines().back().text, HasSubstr("kept in memory"));
    ASSERT_EQ(other.Exec("ROLLBACK"), "");
  }
  store.Flush();
  EXPECT_EQ(store.PendingCount(), 0u);
  std::vector<ProgressionStatus> statuses;
  for (const auto& e : store.Events()) statuses.push_back(e.status);
  // The first start came from the file, the fail and the second start from the queue, in the order
  // they were recorded.
  EXPECT_EQ(statuses,
            (std::vector<ProgressionStatus>{ProgressionStatus::kStart, ProgressionStatus::kFail,
                                            ProgressionStatus::kStart}));
}

TEST(AnalyticsStoreWrites, TheFileKeepsOnlyTheNewestEvents) {
  TempDir dir;
  auto opened = AnalyticsStore::Open(dir / "a.db");
  ASSERT_NE(opened.store, nullptr);
  // Names run from 0 to the limit plus 6. The seven oldest, 0 to 6, are removed, so the first one
  // left is 7.
  const std::int64_t extra = 7;
  for (std::int64_t i = 0; i < AnalyticsStore::kMaxStoredEvents + extra; ++i)
    opened.store->RecordProgression(ProgressionStatus::kStart, "World0", std::to_string(i));
  const auto events = opened.store->Events();
  ASSERT_EQ(static_cast<std::int64_t>(events.size()), AnalyticsStore::kMaxStoredEvents);
  EXPECT_EQ(events.front().second_name, std::to_string(extra)) << "the oldest went first";
  EXPECT_EQ(events.back().second_name,
            std::to_string(AnalyticsStore::kMaxStoredEvents + extra - 1));
}

TEST(AnalyticsStoreWrites, TheQueueInMemoryDropsTheOldestAndCountsThem) {
  TempDir dir;
  const fs::path path = dir / "a.db";
  auto opened = AnalyticsStore::Open(path);
  ASSERT_NE(opened.store, nullptr);
  AnalyticsStore& store = *opened.store;
  LogCapture log;
  RawDb other(path);
  // Without its table every write fails at once (a held lock would wait on each one).
  ASSERT_EQ(other.Exec("ALTER TABLE progression_events RENAME TO kept"), "");
  // Five more than the queue holds: events 0 to 4 are dropped and 5 becomes the oldest waiting.
  const std::size_t extra = 5;
  for (std::size_t i = 0; i < AnalyticsStore::kMaxPendingEvents + extra; ++i)
    store.RecordProgression(ProgressionStatus::kStart, "World0", std::to_string(i));
  EXPECT_EQ(store.PendingCount(), AnalyticsStore::kMaxPendingEvents);
  EXPECT_EQ(store.DroppedCount(), extra);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "the drops are said once";
  ASSERT_EQ(other.Exec("ALTER TABLE kept RENAME TO progression_events"), "");
  // With the table back under its name, one flush must write the whole queue.
  store.Flush();
  const auto events = store.Events();
  ASSERT_EQ(events.size(), AnalyticsStore::kMaxPendingEvents);
  EXPECT_EQ(events.front().second_name, std::to_string(extra));
}

}  // namespace
}  // namespace hd
