// The profile seen from outside the game: one game per profile, and a dump that reads
// without changing anything on disk, whatever the file holds.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "tests/app/run_game.h"

namespace hd::app {
namespace {

namespace fs = std::filesystem;

// Starts the real game binary as child processes and checks how they share one profile and what a
// dump leaves behind on disk. The profile lives under data/, while the children's captured output
// goes to scratch/, so comparing two listings of data/ shows only what the game itself changed.
// Run waits for a child to finish; tests that need a game still running hold a GameProcess and
// kill it themselves. Members are public because the setup lambdas in the dump test reach them
// through a plain ProfileProcess reference.
class ProfileProcess : public ::testing::Test {
 public:
  void SetUp() override {
    // The name holds only the process id, so tests in one process reuse the same folder, and the
    // removal below gives each a clean start.
    dir_ = fs::temp_directory_path() / ("hd_profile_process_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "scratch");
    fs::create_directories(dir_ / "data");
    profile_ = dir_ / "data" / "profile.db";
  }
  void TearDown() override { fs::remove_all(dir_); }
  test::GameRun Run(std::vector<std::string> args, double seconds = 30.0) {
    args.insert(args.end(), {"--profile", profile_.string()});
    return test::RunGame(args, dir_ / "scratch", seconds);
  }
  // Every entry below data/ with its size and a hash of its bytes.
  std::map<std::string, std::string> Listing() {
    // A map sorts by path, so two listings compare equal whatever order the directory iterator
    // returns, and a new side file shows up as an extra key.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir_ / "data")) {
      std::string what = e.is_directory() ? "folder" : "";
      if (e.is_regular_file()) {
        std::ifstream in(e.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        what = std::to_string(bytes.size()) + " " + std::to_string(std::hash<std::string>()(bytes));
      }
      out[e.path().string()] = what;
    }
    return out;
  }
  bool LockHeld() {
    // Opened without O_CREAT, so probing never creates the lock file; a file that does not exist
    // yet counts as not held.
    const int fd = ::open((profile_.string() + ".lock").c_str(), O_RDONLY);
    if (fd < 0) return false;
    // A non-blocking shared lock is refused while another process holds the exclusive one. If it
    // is granted, closing the descriptor gives it straight back.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
  }
  fs::path dir_;
  fs::path profile_;
};

TEST_F(ProfileProcess, ASecondGameIsRefusedAndAKilledGameLeavesNoStaleLock) {
  test::GameProcess first({"--headless", "--profile", profile_.string()}, dir_ / "scratch");
  // A slow start (sanitizers, two busy cores) is not a failure: wait up to a minute.
  for (int i = 0; i < 12000 && !LockHeld(); ++i) ::usleep(5000);
  ASSERT_TRUE(LockHeld()) << "the first game never took the profile";

  const test::GameRun second = Run({"--headless", "--frames", "5"});
  EXPECT_EQ(second.status, 1) << second.err;
  EXPECT_NE(second.err.find("\"" + profile_.string() + "\""), std::string::npos) << second.err;
  EXPECT_NE(second.err.find("in use by another running game"), std::string::npos) << second.err;

  // A dump must work while the first game still holds the profile, unlike the second game above.
  const test::GameRun dump = Run({"--dump-profile"});
  EXPECT_EQ(dump.status, 0) << dump.err;
  // rfind with position 0 can match only at the start, so this asks whether the output begins with
  // a brace.
  EXPECT_EQ(dump.out.rfind("{", 0), 0u) << dump.out;

  ::kill(first.pid(), SIGKILL);
  // Waiting reaps the killed child, so it is surely gone and its lock released before the next
  // game starts.
  first.Wait(10.0);
  const auto start = std::chrono::steady_clock::now();
  const test::GameRun next = Run({"--headless", "--frames", "5"});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// sqlite3_open creates the file when it is missing, so this can build a database the game never
// wrote.
void Sql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST_F(ProfileProcess, TheDumpChangesNothingOnDisk) {
  struct Case {
    const char* name;
    std::function<void(ProfileProcess&)> setup;
    int status;
    const char* says;  // on stderr when status is 1, on stdout when 0
  };
  const Case cases[] = {
      {"missing file and folder", [](ProfileProcess& t) { fs::remove_all(t.dir_ / "data"); }, 1,
       "does not exist"},
      {"missing file", [](ProfileProcess&) {}, 1, "does not exist"},
      {"garbage", [](ProfileProcess& t) { std::ofstream(t.profile_) << std::string(5000, 'z'); }, 1,
       "not a readable profile database"},
      {"another program's database",
       [](ProfileProcess& t) { Sql(t.profile_, "CREATE TABLE accounts (id INTEGER)"); }, 1,
       "another program"},
      {"a played profile",
       [](ProfileProcess& t) {
         t.Run({"--headless", "--frames", "30"});
       },
       0, "\"LevelText\""},
      {"a read-only played profile",
       [](ProfileProcess& t) {
         t.Run({"--headless", "--frames", "30"});
         // Write permission is removed only after the game has finished writing the profile.
         fs::permissions(t.profile_, fs::perms::owner_read | fs::perms::group_read);
       },
       0, "\"LevelText\""},
      {"a killed game's profile with its log",
       [](ProfileProcess& t) {
         test::GameProcess game({"--headless", "--profile", t.profile_.string()},
                                t.dir_ / "scratch");
         // Killed once the boot defaults are committed: the log then holds them.
         for (int i = 0; i < 400; ++i) {
           // Both conditions matter: the log file must exist and a dump must already show the boot
           // defaults. The loop gives up after 400 tries, at least 20 seconds of sleeping, and the
           // kill follows either way.
           if (fs::exists(t.profile_.string() + "-wal") &&
               t.Run({"--dump-profile"}).out.find("LevelText") != std::string::npos)
             break;
           ::usleep(50000);
         }
         ::kill(game.pid(), SIGKILL);
         // The game must be gone before the first listing is taken, or its own writes would look
         // like the dump's.
         game.Wait(10.0);
       },
       0, "\"LevelText\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows run inside one test, so the fixture is rebuilt by hand to keep one row's files out
    // of the next.
    TearDown();
    SetUp();
    c.setup(*this);
    fs::create_directories(dir_);  // the listing's root; data/ may be gone
    fs::create_directories(dir_ / "scratch");
    const bool had_data = fs::exists(dir_ / "data");
    // Listing would throw on a missing folder, so the row that removes data/ gets an empty map
    // instead.
    const auto before = had_data ? Listing() : std::map<std::string, std::string>{};
    const test::GameRun run = Run({"--dump-profile"});
    EXPECT_EQ(run.status, c.status) << run.err;
    const std::string& said = c.status == 0 ? run.out : run.err;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    if (c.status != 0) {
      EXPECT_NE(run.err.find("\"" + profile_.string() + "\""), std::string::npos) << run.err;
    }
    // A refused dump must not create the missing folder either.
    EXPECT_EQ(fs::exists(dir_ / "data"), had_data);
    if (had_data) {
      EXPECT_EQ(Listing(), before);
    }
  }
}

}  // namespace
}  // namespace hd::app
