// Values, types, keys, commits and the JSON dump of the profile store.
#include "platform/profile/profile_store.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "profile_test_util.h"

namespace hd {
namespace {

using test::LogCapture;
using test::OpenOrFail;
using test::RawDb;
using test::TempDir;

// Copies out the raw bits so that values can be compared more strictly than with ==, which calls
// 0.0f and -0.0f equal although their bits are 0x00000000 and 0x80000000.
std::uint32_t Bits(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

class ProfileFileTest : public ::testing::Test {
 protected:
  // In an assignment the new store is opened before the old one is destroyed, so a test that
  // already holds a store has to reset it before calling this.
  std::unique_ptr<ProfileStore> Reopen() { return OpenOrFail(file_); }
  // What another process sees while this one plays: the read-only view of the dump.
  std::unique_ptr<ProfileStore> Peek() {
    // Each call opens the file anew, so it shows what has been committed by then. Used as a
    // temporary, the view closes again at the end of the statement.
    ProfileStore::OpenResult r = ProfileStore::ReadOnly(file_);
    EXPECT_EQ(r.error, "");
    return std::move(r.store);
  }
  // Declared before file_, whose initialiser uses it; members are initialised in order of
  // declaration.
  TempDir dir_;
  std::filesystem::path file_ = dir_ / "profile.db";
};

TEST(ProfileStoreTest, AbsentKeysReadZero) {
  TempDir dir;
  auto on_disk = OpenOrFail(dir / "profile.db");
  auto in_memory = ProfileStore::InMemory();
  for (ProfileStore* store : {on_disk.get(), in_memory.get()}) {
    EXPECT_FALSE(store->HasKey("Coin"));
    EXPECT_EQ(store->GetInt("Coin"), 0);
    EXPECT_EQ(Bits(store->GetFloat("Coin")), Bits(0.0f));
    EXPECT_FALSE(store->HasPendingWrites());
    // Checked after the reads above: asking for an absent key must not create it or leave a write
    // pending.
    EXPECT_TRUE(store->All().empty());
  }
  EXPECT_EQ(in_memory->Path(), std::filesystem::path());
  EXPECT_EQ(on_disk->Path(), dir / "profile.db");
}

// is_float selects which of the two values is written and compared; the other is filler.
struct TypedCase {
  const char* key;
  bool is_float;
  std::int32_t i;
  float f;
};

// The values sit at the edges of each type, where a detour through text or a narrower type would
// show. 16777217 is 2^24 + 1, which a float cannot hold, so that case really stores 16777216.
const TypedCase kTypedCases[] = {
    {"zero", false, 0, 0},
    {"one", false, 1, 0},
    {"minus", false, -1, 0},
    {"negative", false, -123456789, 0},
    {"int_min", false, std::numeric_limits<std::int32_t>::min(), 0},
    {"int_max", false, std::numeric_limits<std::int32_t>::max(), 0},
    {"tenth", true, 0, 0.1f},
    {"five", true, 0, 5.0f},
    {"negative_zero", true, 0, -0.0f},
    {"float_max", true, 0, std::numeric_limits<float>::max()},
    {"float_lowest", true, 0, std::numeric_limits<float>::lowest()},
    {"large", true, 0, 16777217.0f},
    {"denormal", true, 0, std::numeric_limits<float>::denorm_min()},
    {"tiny_negative", true, 0, -std::numeric_limits<float>::min()},
    {"infinity", true, 0, std::numeric_limits<float>::infinity()},
    {"nan", true, 0, std::numeric_limits<float>::quiet_NaN()},
};

void ExpectTyped(const ProfileStore& store, const TypedCase& c) {
  SCOPED_TRACE(c.key);
  EXPECT_TRUE(store.HasKey(c.key));
  if (c.is_float) {
    // NaN is unequal to itself, and its bits are not required to survive, so it is enough that a
    // NaN comes back.
    if (std::isnan(c.f)) {
      EXPECT_TRUE(std::isnan(store.GetFloat(c.key)));
    } else {
      EXPECT_EQ(Bits(store.GetFloat(c.key)), Bits(c.f)) << store.GetFloat(c.key);
    }
    EXPECT_EQ(store.GetInt(c.key), 0) << "a float key reads 0 as an int";
  } else {
    EXPECT_EQ(store.GetInt(c.key), c.i);
    EXPECT_EQ(Bits(store.GetFloat(c.key)), Bits(0.0f)) << "an int key reads 0 as a float";
  }
}

TEST_F(ProfileFileTest, TypedValuesRoundTripExactlyInMemoryAndThroughTheFile) {
  auto store = Reopen();
  for (const TypedCase& c : kTypedCases) {
    c.is_float ? store->SetFloat(c.key, c.f) : store->SetInt(c.key, c.i);
    ExpectTyped(*store, c);  // reads see the write at once
  }
  ASSERT_TRUE(store->Commit());
  store.reset();
  store.reset();  // one store per profile at a time
  store = Reopen();
  for (const TypedCase& c : kTypedCases) ExpectTyped(*store, c);
  EXPECT_EQ(store->All().size(), std::size(kTypedCases));
}

TEST_F(ProfileFileTest, KeyTypeFollowsTheLastWrite) {
  auto store = Reopen();
  store->SetInt("power", 7);
  store->SetFloat("power", 2.5f);
  EXPECT_EQ(store->GetInt("power"), 0);
  EXPECT_EQ(store->GetFloat("power"), 2.5f);
  ASSERT_TRUE(store->Commit());
  store.reset();  // one store per profile at a time
  store = Reopen();
  EXPECT_EQ(store->GetFloat("power"), 2.5f);
  EXPECT_EQ(store->GetInt("power"), 0);
  store->SetInt("power", 9);
  ASSERT_TRUE(store->Commit());
  store.reset();  // one store per profile at a time
  store = Reopen();
  EXPECT_EQ(store->GetInt("power"), 9);
  EXPECT_EQ(store->GetFloat("power"), 0.0f);
  // One entry after an int, a float and an int again: a change of type replaces the entry and does
  // not add a second one under the same name.
  ASSERT_EQ(store->All().size(), 1u);
  EXPECT_FALSE(store->All()[0].is_float);
}

TEST_F(ProfileFileTest, KeysAreExactByteStringsSortedByBytes) {
  using std::string_literals::operator""s;
  // Case differences, an embedded NUL, the empty key, bytes that are not UTF-8 and SQL text.
  const std::vector<std::string> keys = {"isItem1Purchased",
                                         "IsItem1Purchased",
                                         "a\0b"s,
                                         "a",
                                         ""s,
                                         "\xff\xfe",
                                         "caf\xc3\xa9",
                                         "x'); DROP TABLE profile_values; --"};
  auto store = Reopen();
  // Values start at 1 because an absent key reads 0, so a lost key cannot pass for a stored one.
  for (std::size_t i = 0; i < keys.size(); ++i) store->SetInt(keys[i], static_cast<int>(i) + 1);
  ASSERT_TRUE(store->Commit());
  store.reset();  // one store per profile at a time
  store = Reopen();
  std::vector<std::string> sorted = keys;
  std::sort(sorted.begin(), sorted.end());  // std::string compares bytes as unsigned
  std::vector<std::string> listed;
  for (const auto& e : store->All()) listed.push_back(e.key);
  EXPECT_EQ(listed, sorted);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(store->GetInt(keys[i]), static_cast<int>(i) + 1) << i;
  }
  EXPECT_FALSE(store->HasKey("ISITEM1PURCHASED"));
  // This key is two bytes long and lies between "a" and "a\0b", both of which are stored. Finding
  // it would mean that keys are cut at the NUL or matched by prefix.
  EXPECT_FALSE(store->HasKey("a\0"s));
  EXPECT_EQ(sorted.front(), "");
  EXPECT_EQ(sorted.back(), "\xff\xfe");
}

TEST_F(ProfileFileTest, WritesReachTheFileOnlyThroughCommit) {
  auto writer = Reopen();
  writer->SetInt("Cash", 40);
  EXPECT_TRUE(writer->HasPendingWrites());
  EXPECT_EQ(Peek()->GetInt("Cash"), 0) << "not committed yet";
  ASSERT_TRUE(writer->Commit());
  EXPECT_FALSE(writer->HasPendingWrites());
  EXPECT_EQ(Peek()->GetInt("Cash"), 40);

  writer->SetInt("Cash", 41);
  writer->SetInt("Level", 3);
  // Destroying a store drops its pending writes; it does not commit them. The reader below
  // therefore still finds 40 and no Level.
  writer.reset();  // never committed: like a frame cut short
  auto reader = Reopen();
  EXPECT_EQ(reader->GetInt("Cash"), 40);
  EXPECT_FALSE(reader->HasKey("Level"));

  reader->SetInt("Cash", 40);  // the value it already holds
  EXPECT_FALSE(reader->HasPendingWrites());
  reader->SetFloat("Cash", 40.0f);  // same number, other type: a change
  EXPECT_TRUE(reader->HasPendingWrites());
}

// Counts the commit records in the current generation of a WAL file.
int WalCommits(const std::filesystem::path& db) {
  // Walks SQLite's write-ahead log directly: a 32-byte header, then frames made of a 24-byte
  // header and one page. With 4096-byte pages a frame takes 4120 bytes, so the second one starts
  // at 32 + 4120 = 4152.
  const std::string wal = test::ReadBytes(db.string() + "-wal");
  // Reads a big-endian number, so the bytes 00 00 10 00 give 4096. Going through unsigned char
  // keeps bytes of 0x80 and above from being sign-extended.
  auto be32 = [&](std::size_t at) {
    return (std::uint32_t{static_cast<unsigned char>(wal[at])} << 24) |
           (std::uint32_t{static_cast<unsigned char>(wal[at + 1])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(wal[at + 2])} << 8) |
           std::uint32_t{static_cast<unsigned char>(wal[at + 3])};
  };
  // A log shorter than its header holds no commits, and the return keeps the read of the page size
  // at offset 8 inside the string.
  if (wal.size() < 32) return 0;
  const std::size_t frame = 24 + be32(8);
  int commits = 0;
  // The bound drops a last frame that is incomplete.
  for (std::size_t at = 32; at + frame <= wal.size(); at += frame) {
    // Each frame repeats the two salt values of the log header. After a checkpoint the log is
    // reused from its start with new salts, so the first mismatch marks the end of the current
    // frames.
    if (be32(at + 8) != be32(16) || be32(at + 12) != be32(20)) break;  // older generation
    commits += be32(at + 4) != 0;  // only a commit frame records the database size
  }
  return commits;
}

TEST_F(ProfileFileTest, EachCommitIsOneTransaction) {
  auto store = Reopen();
  // Opening may itself have committed, for instance to create the table, so the checks below count
  // from here and not from zero.
  const int before = WalCommits(file_);
  for (int i = 0; i < 500; ++i) store->SetInt("key" + std::to_string(i), i);  // many pages
  ASSERT_TRUE(store->Commit());
  EXPECT_EQ(WalCommits(file_), before + 1);
  // More than 32 + 3 * 4120 = 12392 bytes means the one commit covered more than three pages, so
  // the count above was not met just because everything fitted in a single page.
  EXPECT_GT(test::ReadBytes(file_.string() + "-wal").size(), 32 + 3 * (24 + 4096u));

  ASSERT_TRUE(store->Commit());  // nothing pending: no transaction at all
  EXPECT_EQ(WalCommits(file_), before + 1);

  // Rewrites 250 of the keys with another type and adds a new one, so updates and an insert have
  // to share one transaction too.
  for (int i = 0; i < 500; i += 2) store->SetFloat("key" + std::to_string(i), 0.5f);
  store->SetInt("Level", 2);
  ASSERT_TRUE(store->Commit());
  EXPECT_EQ(WalCommits(file_), before + 2);
}

TEST_F(ProfileFileTest, FailedCommitKeepsTheWritesLogsOnceAndRetries) {
  auto store = Reopen();
  // Created after the store is open, so messages from opening do not enter the counts below.
  LogCapture log;
  RawDb other(file_);
  ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), "");  // another connection holds the write lock
  store->SetInt("Cash", 5);
  EXPECT_FALSE(store->Commit());
  EXPECT_FALSE(store->Commit());
  EXPECT_TRUE(store->HasPendingWrites());
  EXPECT_EQ(store->GetInt("Cash"), 5);
  ASSERT_EQ(log.Count(LogLevel::Error), 1) << "a failure that repeats every frame is said once";
  EXPECT_THAT(log.lines()[0].text, ::testing::HasSubstr(file_.string()));
  EXPECT_THAT(log.lines()[0].text, ::testing::HasSubstr("locked"));

  // Ends the other transaction and frees the write lock. The next commit has to carry both the
  // Cash kept from the failed attempts and the new Level.
  ASSERT_EQ(other.Exec("ROLLBACK"), "");
  store->SetInt("Level", 1);
  EXPECT_TRUE(store->Commit());
  EXPECT_FALSE(store->HasPendingWrites());
  // The first success after a failure is logged once, as the counterpart of the single error.
  EXPECT_EQ(log.Count(LogLevel::Info), 1);
  // Read over the other connection, so the values come from the file. The cast is needed because
  // keys are stored as blobs, and SQLite does not treat a text and a blob as equal.
  EXPECT_EQ(other.Int("SELECT value FROM profile_values WHERE key = CAST('Cash' AS BLOB)"), 5);
  EXPECT_EQ(other.Int("SELECT value FROM profile_values WHERE key = CAST('Level' AS BLOB)"), 1);
}

TEST(ProfileStoreTest, InMemoryCommitsLikeAFile) {
  auto store = ProfileStore::InMemory();
  store->SetInt("Level", 4);
  EXPECT_TRUE(store->HasPendingWrites());
  EXPECT_TRUE(store->Commit());
  EXPECT_FALSE(store->HasPendingWrites());
  EXPECT_EQ(store->GetInt("Level"), 4);
}

TEST(ProfileStoreTest, DumpJsonListsEveryKeySortedWithItsType) {
  auto store = ProfileStore::InMemory();
  EXPECT_EQ(store->DumpJson(), "{}");
  store->SetFloat("power", 5.0f);
  store->SetInt("Cash", 0);
  store->SetInt("Level", -3);
  store->SetFloat("Totalpower", 100.0f);
  store->SetFloat("tenth", 0.1f);
  store->SetFloat("neg_zero", -0.0f);
  store->SetFloat("big", 1e10f);
  store->SetFloat("inf", std::numeric_limits<float>::infinity());
  store->SetInt("say \"hi\"\n", 1);
  // Keys are in byte order, so capitals come before small letters. Whole floats keep a decimal
  // point or exponent to look different from ints, 0.1f is printed as 0.1 and not as its longer
  // double value 0.10000000149011612, and infinity becomes null because JSON has no number for it.
  const std::string expected = R"({"Cash": {"type": "int", "value": 0}, )"
                               R"("Level": {"type": "int", "value": -3}, )"
                               R"("Totalpower": {"type": "float", "value": 100.0}, )"
                               R"("big": {"type": "float", "value": 1e+10}, )"
                               R"("inf": {"type": "float", "value": null}, )"
                               R"("neg_zero": {"type": "float", "value": -0.0}, )"
                               R"("power": {"type": "float", "value": 5.0}, )"
                               R"("say \"hi\"\n": {"type": "int", "value": 1}, )"
                               R"("tenth": {"type": "float", "value": 0.1}})";
  EXPECT_EQ(store->DumpJson(), expected);
  const auto parsed = nlohmann::json::parse(store->DumpJson());
  // The short form has to lead back to the same float.
  EXPECT_EQ(parsed["tenth"]["value"].get<float>(), 0.1f);
  EXPECT_EQ(parsed.size(), 9u);
}

TEST(ProfileStoreTest, DumpJsonStaysValidForKeysThatAreNotUtf8) {
  auto store = ProfileStore::InMemory();
  store->SetInt("bad\xff", 1);
  // The parser rejects invalid UTF-8, so parsing is itself part of the check. The byte 0xff cannot
  // occur in UTF-8 and comes out as EF BF BD, the replacement character U+FFFD.
  const auto parsed = nlohmann::json::parse(store->DumpJson());
  EXPECT_EQ(parsed.begin().key(), "bad\xef\xbf\xbd");
}

}  // namespace
}  // namespace hd
