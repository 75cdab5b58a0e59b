// The level checker on the shipped and on a broken level list, and the bot's determinism.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/launch.h"
#include "app/options.h"

namespace hd::app {
namespace {

namespace fs = std::filesystem;

// Runs the level checker and the bot in-process through ParseOptions and Launch, and judges them
// by exit status and captured text. SetUp gives each test a private copy of the shipped assets, so
// a test can rewrite a level or skin file and then call Run, which points the game at that copy
// and at a profile in the same folder. The checker tests expect 0 for usable data and 2 with a
// message naming the fault for spoiled data. The bot tests read the JSON line and the SUMMARY line
// that a headless autoplay run prints.
class LevelsAndBot : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep tests that run at the same time in separate
    // processes out of each other's folder.
    dir = fs::temp_directory_path() /
          ("hd_levels_" + std::to_string(::getpid()) + "_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    assets = dir / "assets";
    fs::copy(fs::path(HORNDASH_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir); }
  int Run(std::vector<std::string> args, const std::string& profile = "p.db") {
    args.insert(args.end(), {"--assets", assets.string(), "--profile", (dir / profile).string()});
    const ParseResult r = ParseOptions(args);
    // A non-void function cannot use ASSERT, so a parse error is recorded here and Launch still
    // runs.
    EXPECT_EQ(r.error, "");
    // Both streams are emptied before each launch, so they hold the latest run only; a test that
    // compares two runs must copy the text in between.
    out.str("");
    err.str("");
    return Launch(r.options, out, err);
  }
  fs::path dir, assets;
  std::ostringstream out, err;
};

TEST_F(LevelsAndBot, TheShippedLevelsPassTheCheck) {
  EXPECT_EQ(Run({"--check-levels"}), 0) << out.str() << err.str();
}

TEST_F(LevelsAndBot, ALevelWhoseFinishIsBehindTheBullFailsTheCheck) {
  const fs::path file = assets / "templates" / "levels.json";
  nlohmann::json levels = nlohmann::json::parse(std::ifstream(file));
  // Move level 1's finish point behind the start.
  for (auto& level : levels["children"]) {
    // levelObj is a path such as "Levels/Level3"; substr(7) drops the seven characters of
    // "Levels/" and leaves the child's name to compare with.
    if (level["name"] !=
        levels["components"][0]["levels"][1]["levelObj"].get<std::string>().substr(7))
      continue;
    for (auto& child : level["children"]) {
      if (child["name"] == "FinishPoint") child["position"] = {0, 0, -40};
    }
  }
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Run reads it.
  std::ofstream(file) << levels.dump(1);
  EXPECT_EQ(Run({"--check-levels"}), 2);
  const std::string report = out.str() + err.str();
  EXPECT_NE(report.find("1"), std::string::npos) << report;
  EXPECT_NE(report.find("FinishPoint"), std::string::npos) << report;
}

TEST_F(LevelsAndBot, AFighterStrengthThatCannotFightFailsTheCheck) {
  const fs::path file = assets / "templates" / "levels.json";
  const nlohmann::json shipped = nlohmann::json::parse(std::ifstream(file));
  for (const double bad : {-20.0, 0.5}) {
    // Each round starts from the shipped list again, so one bad value never hides behind the
    // previous one.
    nlohmann::json levels = shipped;
    levels["components"][0]["levels"][2]["fighter_manpower"] = bad;
    std::ofstream(file) << levels.dump(1);
    EXPECT_EQ(Run({"--check-levels"}), 2) << bad;
    const std::string report = out.str() + err.str();
    // The report counts levels from zero while the object names count from one, so entry 2 appears
    // with Levels/Level3.
    EXPECT_NE(report.find("level 2: Levels/Level3: fighter_manpower"), std::string::npos) << report;
  }
}

// The skin table names each shop slot's look: an entry without a material, a price that is
// neither a price nor "not for cash", or too few entries for the shops' slots are refused.
TEST_F(LevelsAndBot, ASkinTableTheShopsCannotUseFailsTheCheck) {
  const fs::path file = assets / "templates" / "skins.json";
  const nlohmann::json shipped = nlohmann::json::parse(std::ifstream(file));
  struct Case {
    // A plain function pointer is enough because the lambdas below capture nothing; each one edits
    // the skins array in place.
    void (*spoil)(nlohmann::json& skins);
    const char* says;
  };
  const Case cases[] = {
      {[](nlohmann::json& s) { s[2].erase("material"); },
       "Skins: skins/2 (White): material is not set"},
      {[](nlohmann::json& s) { s[4]["cashPrice"] = -5; },
       "Skins: skins/4 (Yellow): cashPrice -5 is neither"},
      {[](nlohmann::json& s) { s.erase(s.begin() + 6, s.end()); },
       "Skins: the SkinTable has 6 skins for 9 shop slots"},
  };
  for (const Case& c : cases) {
    nlohmann::json table = shipped;
    c.spoil(table["components"][0]["skins"]);
    // Written from a fresh copy of the table, so only this case's fault is on disk and the message
    // must come from it.
    std::ofstream(file) << table.dump(1);
    EXPECT_EQ(Run({"--check-levels"}), 2) << c.says;
    const std::string report = out.str() + err.str();
    EXPECT_NE(report.find(c.says), std::string::npos) << report;
  }
}

TEST_F(LevelsAndBot, PropsAndEnemiesStandingInOneAnotherFailTheCheck) {
  const fs::path file = assets / "templates" / "levels.json";
  const nlohmann::json shipped = nlohmann::json::parse(std::ifstream(file));
  struct Case {
    const char* what;
    const char* template_name;
    double dx;  // from level 9's first box, across the track
    bool overlaps;
  };
  // Offsets are added to Box0's x only. At 0.0 the intruder shares the box's position and at 0.9
  // it still reaches into it, while -1.8 is the control that must pass, showing that a close
  // neighbour alone is not refused.
  const Case cases[] = {
      {"an enemy inside the box", "enemy", 0.0, true},
      {"a barrel half into the box", "prop", 0.9, true},
      {"a second box clear beside it", "box", -1.8, false},
  };
  for (const Case& c : cases) {
    nlohmann::json levels = shipped;
    for (auto& level : levels["children"]) {
      if (level["name"] != "Level9") continue;
      for (auto& part : level["children"]) {
        if (part["name"] != "Course") continue;
        auto& items = part["children"];
        const auto box = std::find_if(items.begin(), items.end(),
                                      [](const nlohmann::json& o) { return o["name"] == "Box0"; });
        // Without this check a renamed box would make the lines below dereference the end
        // iterator.
        ASSERT_NE(box, items.end());
        nlohmann::json intruder = {
            {"template", c.template_name}, {"name", "Intruder"}, {"position", (*box)["position"]}};
        intruder["position"][0] = (*box)["position"][0].get<double>() + c.dx;
        items.push_back(intruder);
      }
    }
    std::ofstream(file) << levels.dump(1);
    EXPECT_EQ(Run({"--check-levels"}), c.overlaps ? 2 : 0) << c.what << "\n" << err.str();
    const bool named = err.str().find(
                           "level 8: Levels/Level9/Course/Box0 and "
                           "Levels/Level9/Course/Intruder overlap") != std::string::npos;
    // Checked in both directions: an overlapping pair must be named by both paths, and the clear
    // pair must not be.
    EXPECT_EQ(named, c.overlaps) << c.what << "\n" << err.str();
  }
}

TEST_F(LevelsAndBot, TheSameSeedPlaysTheSameLevel) {
  // The two runs use separate profiles, a.db and b.db, so the second cannot start from progress
  // the first one saved.
  ASSERT_EQ(Run({"--headless", "--autoplay", "--levels", "1", "--seed", "7"}, "a.db"), 0)
      << err.str();
  const std::string first = out.str();
  ASSERT_EQ(Run({"--headless", "--autoplay", "--levels", "1", "--seed", "7"}, "b.db"), 0)
      << err.str();
  const std::string second = out.str();
  // Keeps what comes before SUMMARY, so differences within the summary line do not count against
  // determinism.
  const auto lines = [](const std::string& s) { return s.substr(0, s.find("SUMMARY")); };
  EXPECT_EQ(lines(first), lines(second));
  const nlohmann::json end = nlohmann::json::parse(first.substr(0, first.find('\n')));
  for (const char* k : {"level", "levelText", "finish", "outcome", "cash", "power", "simSeconds"})
    EXPECT_TRUE(end.contains(k)) << k;
  EXPECT_NE(first.find("SUMMARY levels=1 wins="), std::string::npos) << first;
  // Tools read these two lines and nothing else.
  EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 2) << first;
  // The last SUMMARY must start right after the first newline. With exactly two newlines in the
  // output, that fixes the layout as one JSON line followed by one summary line.
  EXPECT_EQ(first.rfind("SUMMARY", first.size() - 1), first.find('\n') + 1) << first;
  EXPECT_FALSE(end.contains("skill")) << "the default bot's lines stay as they were";
}

// The same seeds and level, played by each skill: the careless bot hits more and takes less,
// so over a few runs it reaches the fight with less power than the careful one.
TEST_F(LevelsAndBot, TheCarelessBotReachesTheFightWithLessPower) {
  std::map<std::string, double> power;
  for (const char* skill : {"careless", "careful"}) {
    for (const char* seed : {"1", "2", "3", "4"}) {
      // Every pairing of skill and seed has its own profile, such as careless1.db, so no run
      // inherits cash or levels from another. The tap rate is 0 for both skills, which leaves the
      // skill as the only setting that differs.
      ASSERT_EQ(Run({"--headless", "--autoplay", "--level", "1", "--levels", "1", "--seed", seed,
                     "--tap-rate", "0", "--skill", skill},
                    std::string(skill) + seed + ".db"),
                0)
          << err.str();
      const auto end = nlohmann::json::parse(out.str().substr(0, out.str().find('\n')));
      EXPECT_EQ(end["skill"], skill);
      // A run that never reached the fight is accepted only if it failed; its power still counts
      // in the sum.
      EXPECT_TRUE(end["fought"] || end["outcome"] == "fail") << end;
      power[skill] += end["power"].get<double>();
    }
  }
  // The margin applies to the sum over four seeds, about 5 power per run: if the careful bot
  // totals 200, the careless one must stay below 180.
  EXPECT_LT(power["careless"], power["careful"] - 20.0)
      << power["careless"] << " vs " << power["careful"];
}

}  // namespace
}  // namespace hd::app
