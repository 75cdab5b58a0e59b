// Hand-edited and newer profiles: the bot plays a few levels on each with no undefined
// behaviour, the values it counts with stay in range, and the rows this version cannot use
// are still in the file exactly as they were.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/app/run_game.h"

namespace hd::app {
namespace {

namespace fs = std::filesystem;

// Every row as "type|quoted value", by key.
std::map<std::string, std::string> Rows(const fs::path& file) {
  std::map<std::string, std::string> out;
  sqlite3* db = nullptr;
  // Read-only, so taking a snapshot neither creates a missing file nor changes the one being
  // compared.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    // quote() writes each value as an SQL literal, so the text 'lots', a number and NULL stay
    // distinct in the comparison.
    sqlite3_prepare_v2(db, "SELECT CAST(key AS TEXT), type, quote(value) FROM profile_values", -1,
                       &st, nullptr);
    // The statement stays null if preparing it fails, for instance when the table is absent, and
    // the result is then empty.
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      auto text = [&](int c) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        return std::string(p ? p : "");
      };
      out[text(0)] = text(1) + "|" + text(2);
    }
    // Must come before the close, which SQLite refuses while a statement is still open.
    sqlite3_finalize(st);
  }
  // Runs after a failed open too, since SQLite usually hands back a handle even then.
  sqlite3_close(db);
  return out;
}

// Edits the profile behind the game's back, with no game running on it at the time.
void Sql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db) << " in " << sql;
  sqlite3_close(db);
}

// The value is pasted in as SQL, so text brings its own quotes: "'lots'" is a string and "NULL" is
// a null. The key is cast because SQLite never treats TEXT and BLOB as equal; a text key would add
// a second row beside a blob one instead of replacing it.
std::string Put(const std::string& key, const std::string& type, const std::string& value) {
  return "INSERT OR REPLACE INTO profile_values VALUES (CAST('" + key + "' AS BLOB), '" + type +
         "', " + value + ");";
}

// One edit to a valid profile and what must hold after play. The general range checks apply to
// each case except a newer one.
struct HostileProfile {
  const char* name;
  std::string sql;
  std::vector<std::string> kept;  // keys whose rows must stay byte for byte
  bool newer = false;             // the whole file must stay as it was
  const char* at_max = nullptr;   // a counter that must still hold the maximum
};

TEST(HostileProfile, PlaysWithoutUndefinedBehaviourAndKeepsWhatItCannotUse) {
  const std::string max = "2147483647";
  std::vector<HostileProfile> cases;
  // Each counter starts at the largest 32-bit int, where one more would overflow.
  for (const char* counter : {"LevelText", "Cash", "Coin", "Black"})
    cases.push_back({counter, Put(counter, "int", max), {}, false, counter});
  cases.push_back({"bull_img just below the maximum", Put("bull_img", "int", "2147483640"), {}});
  cases.push_back({"bull_img 101", Put("bull_img", "int", "101"), {}});
  cases.push_back({"bull_img -5", Put("bull_img", "int", "-5"), {}});
  cases.push_back({"Level -5", Put("Level", "int", "-5"), {}});
  cases.push_back({"Level 10^6", Put("Level", "int", "1000000"), {}});
  // SQLite stores a NaN as NULL, so this is how such a value looks in the file.
  cases.push_back({"power NaN", Put("power", "float", "NULL"), {}});
  // Fits a double but is far beyond a float's largest value, about 3.4e38.
  cases.push_back({"Totalpower 1e308", Put("Totalpower", "float", "1e308"), {}});
  cases.push_back({"Totalpower -1e308", Put("Totalpower", "float", "-1e308"), {}});
  // The low 32 bits of 2^40 are all zero, so cutting it to an int would read as a plausible 0.
  cases.push_back({"Sound as 2^40", Put("Sound", "int", "1099511627776"), {"Sound"}});
  cases.push_back({"Coin as text", Put("Coin", "int", "'lots'"), {"Coin"}});
  cases.push_back({"a newer layout", "PRAGMA user_version = 9;", {}, true});

  const fs::path dir =
      fs::temp_directory_path() / ("hd_hostile_profile_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // Each case in a folder of its own, all played at once: the sanitizer build is slow.
  auto folder = [&](std::size_t i) { return dir / std::to_string(i); };
  auto profile = [&](std::size_t i) { return folder(i) / "profile.db"; };
  std::vector<std::map<std::string, std::string>> before(cases.size());
  std::vector<std::unique_ptr<test::GameProcess>> games;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    fs::create_directories(folder(i));
    // A short normal run creates the profile and its table, which the edit below needs.
    ASSERT_EQ(
        test::RunGame({"--headless", "--frames", "30", "--profile", profile(i).string()}, folder(i))
            .status,
        0);
    Sql(profile(i), cases[i].sql);
    // Taken after the edit, so the odd row itself is what must survive play.
    before[i] = Rows(profile(i));
  }
  // Starting the games here and waiting in the next loop is what lets them overlap.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    games.push_back(std::make_unique<test::GameProcess>(
        std::vector<std::string>{"--headless", "--autoplay", "--levels", "3", "--seed", "1",
                                 "--profile", profile(i).string()},
        folder(i)));
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const HostileProfile& c = cases[i];
    SCOPED_TRACE(c.name);
    const test::GameRun run = games[i]->Wait(240.0);
    EXPECT_EQ(run.status, 0) << run.err;
    // The undefined behaviour sanitizer prints this phrase and by default carries on, so the exit
    // status alone could still be 0.
    EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("SUMMARY levels=3"), std::string::npos) << run.out;
    const auto after = Rows(profile(i));
    // at() throws when a row has vanished, so a deleted row fails as surely as a changed one.
    for (const std::string& key : c.kept) EXPECT_EQ(after.at(key), before[i].at(key)) << key;
    if (c.newer) {
      EXPECT_EQ(after, before[i]);
      EXPECT_NE(run.err.find("newer version"), std::string::npos) << run.err;
      // The range checks below are for profiles the game may update; this one only has to stay
      // unchanged.
      continue;
    }
    const test::GameRun dump =
        test::RunGame({"--dump-profile", "--profile", profile(i).string()}, folder(i));
    ASSERT_EQ(dump.status, 0) << dump.err;
    const nlohmann::json values = nlohmann::json::parse(dump.out);
    // A missing key or one of another type counts as 0, so the case with text in Coin passes the
    // range checks instead of throwing.
    auto value = [&](const char* key) -> std::int64_t {
      return values.contains(key) && values[key]["type"] == "int"
                 ? values[key]["value"].get<std::int64_t>()
                 : 0;
    };
    for (const char* counter : {"LevelText", "Cash", "Coin", "Black"}) {
      EXPECT_GE(value(counter), 0) << counter;
    }
    if (c.at_max) {
      // A wrap from 2147483647 would show up as -2147483648.
      EXPECT_EQ(value(c.at_max), 2147483647) << "saturates, never wraps";
    }
    // Holds for stored values of 2147483640, 101 and -5 alike: after play each must be back within
    // 0 to 100.
    EXPECT_GE(value("bull_img"), 0);
    EXPECT_LE(value("bull_img"), 100);
    EXPECT_GE(value("Level"), 0);
    // The case that stores 1000000 must have been brought below this bound by play.
    EXPECT_LT(value("Level"), 1000);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace hd::app
