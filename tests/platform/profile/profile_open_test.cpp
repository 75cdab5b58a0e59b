// Opening profile files: unreadable ones are moved aside, ours are kept, and what cannot be
// opened at all is reported.
#include <chrono>
#include <random>
#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/profile/profile_path.h"
#include "platform/profile/profile_store.h"
#include "profile_test_util.h"

namespace hd {
namespace {

namespace fs = std::filesystem;
using test::LogCapture;
using test::OpenOrFail;
using test::RawDb;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;
using ::testing::HasSubstr;

// The pattern has to match the whole file name, so a moved companion ending in -wal is not
// counted; the optional last group accepts the number added when two names collide. Directory
// order is unspecified, which is why callers check for exactly one result before they use the
// first.
std::vector<fs::path> SetAside(const fs::path& dir) {
  std::vector<fs::path> out;
  const std::regex name(R"(profile\.db\.unreadable-\d{8}-\d{6}(-\d+)?)");
  for (const auto& e : fs::directory_iterator(dir)) {
    if (std::regex_match(e.path().filename().string(), name)) out.push_back(e.path());
  }
  return out;
}

// A real profile with enough keys to span several pages.
std::string RealProfileBytes(const fs::path& scratch) {
  {
    // The inner scope closes the store before the file is read. SQLite folds its write-ahead log
    // into the main file when the last connection closes, so the bytes returned below hold all 400
    // keys.
    auto store = OpenOrFail(scratch);
    for (int i = 0; i < 400; ++i) store->SetInt("key" + std::to_string(i), i);
    EXPECT_TRUE(store->Commit());
  }
  return ReadBytes(scratch);
}

// The fixed seed gives the same bytes on every run, so a failing case can be repeated. Each call
// starts the generator afresh, so a shorter result is a prefix of a longer one.
std::string RandomBytes(std::size_t n) {
  std::mt19937 rng(1234);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(rng());
  return out;
}

std::string OtherProgramsDatabase(const fs::path& scratch, const std::string& setup) {
  {
    // The connection has to close before the bytes are read. Each caller passes its own scratch
    // name, since the setup would otherwise run on top of an earlier database.
    RawDb db(scratch);
    EXPECT_EQ(db.Exec(setup), "");
  }
  return ReadBytes(scratch);
}

struct UnreadableCase {
  std::string name;
  std::string bytes;
  std::string reason;  // part of the message
};

class UnreadableProfileTest : public ::testing::Test {
 protected:
  std::vector<UnreadableCase> Cases() {
    const std::string real = RealProfileBytes(scratch_ / "real.db");
    // At least 16384 bytes are needed for the cuts below to differ: half is then 8192 or more and
    // the size less 4096 is 12288 or more, so the five lengths rise and all stop short of the full
    // file.
    EXPECT_GE(real.size(), 4u * 4096);
    // In the third case the explicit length 16 keeps the NUL that ends SQLite's header string;
    // with 4080 random bytes the file is 4096 bytes long and passes a check of its first bytes
    // alone.
    std::vector<UnreadableCase> cases = {
        {"random bytes", RandomBytes(5000), "not a database"},
        {"text", "Cash=100\n", "not a database"},
        {"header then garbage", std::string("SQLite format 3\0", 16) + RandomBytes(4080), ""},
    };
    // The cuts fall at different depths: 50 bytes end inside SQLite's 100-byte file header, 1000
    // bytes leave the header whole, and the longer ones keep one or more full blocks of 4096.
    for (std::size_t n : {std::size_t{50}, std::size_t{1000}, std::size_t{4096}, real.size() / 2,
                          real.size() - 4096}) {
      cases.push_back({"real profile cut to " + std::to_string(n), real.substr(0, n), ""});
    }
    return cases;
  }
  // Readable databases of another program: refused, never moved.
  std::vector<UnreadableCase> ForeignCases() {
    // The first database has tables but no application id, the second an id that is not ours. The
    // message shows that id as eight hex digits: 1234 is 4 * 256 + 13 * 16 + 2, or 0x000004d2.
    return {
        {"another program",
         OtherProgramsDatabase(scratch_ / "other.db",
                               "CREATE TABLE accounts (id INTEGER, name TEXT);"
                               "INSERT INTO accounts VALUES (1, 'x');"),
         "another program, without a profile table"},
        {"another program, marked",
         OtherProgramsDatabase(scratch_ / "marked.db", "PRAGMA application_id = 1234;"),
         "another program, id 0x000004d2"},
    };
  }
  // Kept apart from the directory each case makes for itself, so the source databases do not show
  // up beside the profile under test.
  TempDir scratch_;
};

TEST_F(UnreadableProfileTest, AnotherProgramsDatabaseIsRefusedByNameAndLeftAsItIs) {
  for (const UnreadableCase& c : ForeignCases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir / "profile.db";
    WriteBytes(file, c.bytes);
    ProfileStore::OpenResult r = ProfileStore::Open(file);
    EXPECT_EQ(r.store, nullptr);
    EXPECT_THAT(r.error, HasSubstr("\"" + file.string() + "\""));
    EXPECT_THAT(r.error, HasSubstr(c.reason));
    EXPECT_TRUE(SetAside(dir.path()).empty());
    // Comparing every byte also shows that opening did not stamp our own id or table into the
    // foreign file.
    EXPECT_EQ(ReadBytes(file), c.bytes);
  }
}

TEST_F(UnreadableProfileTest, IsMovedAsideIntactWithOneMessageAndAFreshProfileOpens) {
  for (const UnreadableCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir / "profile.db";
    WriteBytes(file, c.bytes);
    // Capture starts just before Open, so the single line expected below has to come from moving
    // the file.
    LogCapture log;
    ProfileStore::OpenResult r = ProfileStore::Open(file);
    ASSERT_NE(r.store, nullptr) << r.error;
    EXPECT_TRUE(r.store->All().empty());

    const std::vector<fs::path> aside = SetAside(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(aside[0]), c.bytes) << "the set-aside file keeps every byte";
    ASSERT_EQ(log.lines().size(), 1u);
    const test::LogLine& line = log.lines()[0];
    EXPECT_EQ(line.level, LogLevel::Warning);
    EXPECT_THAT(line.text, HasSubstr("\"" + file.string() + "\""));
    EXPECT_THAT(line.text, HasSubstr("\"" + aside[0].string() + "\""));
    EXPECT_THAT(line.text, HasSubstr(c.reason));
    EXPECT_EQ(line.text.find('\n'), std::string::npos);

    r.store->SetInt("Level", 2);
    ASSERT_TRUE(r.store->Commit());
    // The store is closed first, so the next line reads what reached the file and not what this
    // store holds in memory.
    r.store.reset();
    EXPECT_EQ(OpenOrFail(file)->GetInt("Level"), 2);
    EXPECT_EQ(SetAside(dir.path()).size(), 1u) << "the fresh profile is not moved again";
  }
}

// An empty file is what `touch` or a crash while the file was first created leaves; it holds
// nothing to keep, and SQLite reads it as an empty database, so it simply becomes the profile.
TEST(ProfileOpenTest, EmptyFileBecomesTheProfileInPlace) {
  TempDir dir;
  const fs::path file = dir / "profile.db";
  WriteBytes(file, "");
  LogCapture log;
  auto store = OpenOrFail(file);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(SetAside(dir.path()).empty());
  store->SetInt("Cash", 3);
  ASSERT_TRUE(store->Commit());
  store.reset();
  EXPECT_EQ(OpenOrFail(file)->GetInt("Cash"), 3);
}

TEST(ProfileOpenTest, UnreadableFileIsNeverOverwrittenWhenMovedTwiceInOneSecond) {
  TempDir dir;
  const fs::path file = dir / "profile.db";
  // One time is passed to both calls so that their names are sure to collide; reading the clock
  // twice could straddle a second. The first file takes the plain name and the second the same
  // name with -2 added.
  const auto now = std::chrono::system_clock::now();
  WriteBytes(file, "first");
  WriteBytes(dir / "profile.db-wal", "first wal");
  const MoveAsideResult one = MoveAside(file, now);
  WriteBytes(file, "second");
  const MoveAsideResult two = MoveAside(file, now);
  ASSERT_EQ(one.error, "");
  ASSERT_EQ(two.error, "");
  EXPECT_EQ(one.moved_to.parent_path(), dir.path());
  EXPECT_EQ(two.moved_to.string(), one.moved_to.string() + "-2");
  EXPECT_EQ(ReadBytes(one.moved_to), "first");
  // The log follows the new name of its main file, so the pair still belongs together after the
  // move.
  EXPECT_EQ(ReadBytes(one.moved_to.string() + "-wal"), "first wal");
  EXPECT_EQ(ReadBytes(two.moved_to), "second");
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(fs::exists(dir / "profile.db-wal"));
}

TEST(ProfileOpenTest, CompanionFilesGoAsideWithTheDamagedFile) {
  TempDir dir;
  const fs::path file = dir / "profile.db";
  // A log left by a killed run, beside a main file that has since been damaged. The log
  // holds only the pages of the last commit, so the two no longer make a database; the log
  // must go aside too, or it would be replayed into the fresh profile.
  const std::string real = RealProfileBytes(file);
  {
    auto store = OpenOrFail(file);
    store->SetInt("Cash", 99);
    ASSERT_TRUE(store->Commit());
    // The log is copied while the store is open, because closing the last connection removes it.
    // Writing the copy back after the reset recreates what a killed process leaves behind.
    const std::string wal = ReadBytes(file.string() + "-wal");
    ASSERT_FALSE(wal.empty());
    store.reset();
    WriteBytes(file.string() + "-wal", wal);
  }
  const std::string damaged = RandomBytes(real.size());
  const std::string wal = ReadBytes(file.string() + "-wal");
  WriteBytes(file, damaged);
  LogCapture log;
  auto store = OpenOrFail(file);
  EXPECT_TRUE(store->All().empty());
  const auto aside = SetAside(dir.path());
  // Two files have moved, but SetAside counts just the main one; the log is checked by name below.
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadBytes(aside[0]), damaged) << "the log must not be checkpointed into it";
  EXPECT_EQ(ReadBytes(aside[0].string() + "-wal"), wal);
}

TEST(ProfileOpenTest, FilesOfOursAreKeptWithTheirOtherTables) {
  TempDir dir;
  const fs::path file = dir / "profile.db";
  {
    // The analytics service got there first: our mark, its table, no profile table yet.
    RawDb db(file);
    // The id is what makes this file ours. The first of the ForeignCases databases also lacks a
    // profile table, but it has no id and is refused.
    ASSERT_EQ(db.Exec("PRAGMA application_id = " + std::to_string(kProfileApplicationId) +
                      "; CREATE TABLE analytics_events (name TEXT); "
                      "INSERT INTO analytics_events VALUES ('start');"),
              "");
  }
  LogCapture log;
  auto store = OpenOrFail(file);
  EXPECT_TRUE(log.lines().empty());
  store->SetInt("Level", 1);
  ASSERT_TRUE(store->Commit());
  store.reset();
  EXPECT_TRUE(SetAside(dir.path()).empty());
  RawDb db(file);
  EXPECT_EQ(db.Int("SELECT count(*) FROM analytics_events"), 1);
  EXPECT_EQ(db.Int("PRAGMA user_version"), kProfileSchemaVersion);
  EXPECT_EQ(db.Int("SELECT value FROM profile_values"), 1);
}

TEST(ProfileOpenTest, NewerLayoutWithOurTableIsUsedAndNotDowngraded) {
  TempDir dir;
  const fs::path file = dir / "profile.db";
  {
    auto store = OpenOrFail(file);
    store->SetInt("Cash", 12);
    ASSERT_TRUE(store->Commit());
  }
  {
    RawDb db(file);
    // The 9 has to stay above kProfileSchemaVersion, or this no longer stands for a newer layout.
    ASSERT_EQ(db.Exec("PRAGMA user_version = 9"), "");
  }
  auto store = OpenOrFail(file);
  EXPECT_EQ(store->GetInt("Cash"), 12);
  store->SetInt("Cash", 13);
  ASSERT_TRUE(store->Commit());
  store.reset();
  // Read after an open, a commit and a close, so none of the three may have written the version
  // back.
  EXPECT_EQ(RawDb(file).Int("PRAGMA user_version"), 9);
}

TEST(ProfileOpenTest, RowsThatDoNotFitAreSkippedWithAWarningAndKept) {
  TempDir dir;
  const fs::path file = dir / "profile.db";
  // Opening and closing once creates the profile_values table that the inserts below need.
  OpenOrFail(file).reset();
  {
    RawDb db(file);
    // Two of the four rows do not fit: 'x' is no number, and 5000000000 is above the 32-bit
    // maximum of 2147483647. The float 1e300 is too large for a float but is accepted as infinity,
    // hence two warnings and not three.
    ASSERT_EQ(db.Exec("INSERT INTO profile_values VALUES "
                      "(CAST('good' AS BLOB), 'int', 4), (CAST('text' AS BLOB), 'int', 'x'), "
                      "(CAST('huge' AS BLOB), 'int', 5000000000), "
                      "(CAST('real' AS BLOB), 'float', 1e300)"),
              "");
  }
  LogCapture log;
  auto store = OpenOrFail(file);
  EXPECT_EQ(store->GetInt("good"), 4);
  EXPECT_FALSE(store->HasKey("text"));
  EXPECT_FALSE(store->HasKey("huge"));
  EXPECT_EQ(store->GetFloat("real"), std::numeric_limits<float>::infinity());
  ASSERT_EQ(log.Count(LogLevel::Warning), 2);
  EXPECT_THAT(log.lines()[0].text, HasSubstr(file.string()));
  store->SetInt("good", 5);
  ASSERT_TRUE(store->Commit());
  store.reset();
  // All four rows are still there: the commit updated the row of good in place and left the two
  // skipped rows alone.
  EXPECT_EQ(RawDb(file).Int("SELECT count(*) FROM profile_values"), 4);
}

TEST(ProfileOpenTest, CreatesMissingFolders) {
  TempDir dir;
  const fs::path file = dir.path() / "a" / "b" / "profile.db";
  auto store = OpenOrFail(file);
  // The file exists as soon as the store is open, before any commit.
  EXPECT_TRUE(fs::exists(file));
}

// A folder is not treated like an unreadable file: no fresh profile opens in its place, and the
// error names the path and the reason.
TEST(ProfileOpenTest, AFolderInThePlaceOfTheFileIsAnError) {
  TempDir dir;
  fs::create_directory(dir / "profile.db");
  ProfileStore::OpenResult r = ProfileStore::Open(dir / "profile.db");
  EXPECT_EQ(r.store, nullptr);
  EXPECT_THAT(r.error, HasSubstr((dir / "profile.db").string()));
  EXPECT_THAT(r.error, HasSubstr("not a regular file"));
}

}  // namespace
}  // namespace hd
