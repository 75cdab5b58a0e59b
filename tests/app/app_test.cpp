// The horndash command line and launch: flags, exit codes, broken scene data, a damaged
// profile, and the profile dump.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/launch.h"
#include "app/options.h"

namespace hd::app {
namespace {

namespace fs = std::filesystem;

// One command line with a fragment its parse error must contain, so a message can be reworded
// around the fragment without breaking the row.
struct FlagCase {
  std::vector<std::string> args;
  const char* error;  // "" when the line is good
};

// Parameterised, so each row is a test of its own and one failing row does not hide the rest.
class FlagTable : public ::testing::TestWithParam<FlagCase> {};

TEST_P(FlagTable, ParsesOrNamesTheProblem) {
  const ParseResult r = ParseOptions(GetParam().args);
  // The good case needs its own exact check: searching for an empty fragment succeeds at position
  // 0 of any message, so a wrongly refused line would still pass.
  if (*GetParam().error == '\0') {
    EXPECT_EQ(r.error, "");
  } else {
    EXPECT_NE(r.error.find(GetParam().error), std::string::npos) << r.error;
  }
}

// The frame limits sit on the edge of a signed 32-bit int: 2147483647 is accepted and 2147483648
// is refused. 4294967297 is 2^32 + 1, which would turn into a harmless-looking 1 if it were cut to
// 32 bits before the range check. Rows that test --skill or a clash with --autoplay include
// --headless, because --autoplay without it is an error already.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlagTable,
    ::testing::Values(FlagCase{{}, ""}, FlagCase{{"--headless", "--frames", "120"}, ""},
                      FlagCase{{"--frames=5", "--seed=7", "--level", "2"}, ""},
                      FlagCase{{"--profile", "/tmp/x.db", "--dump-profile"}, ""},
                      FlagCase{{"--frames"}, "--frames needs"},
                      FlagCase{{"--frames", "-3"}, "not a frame count"},
                      FlagCase{{"--frames", "12abc"}, "not a frame count"},
                      FlagCase{{"--frames", "2147483647"}, ""},
                      FlagCase{{"--frames", "2147483648"}, "is more than 2147483647 frames"},
                      FlagCase{{"--bench-frames", "4294967297"}, "is more than 2147483647"},
                      FlagCase{{"--seed", "x"}, "--seed"}, FlagCase{{"--render-scale", "auto"}, ""},
                      FlagCase{{"--render-scale=0.5"}, ""},
                      FlagCase{{"--render-scale"}, "--render-scale needs auto or a scale"},
                      FlagCase{{"--render-scale", "0.3"},
                               "--render-scale: 0.3 is outside 0.5 to 1.0"},
                      FlagCase{{"--render-scale", "half"}, "--render-scale: 'half' is not"},
                      FlagCase{{"--level", "-1"}, "not a level index"},
                      FlagCase{{"--headless=1"}, "unknown option"},
                      FlagCase{{"--bogus"}, "unknown option '--bogus'"},
                      FlagCase{{"--profile", ""}, "--profile needs a path"},
                      FlagCase{{"--autoplay"}, "--autoplay needs --headless"},
                      FlagCase{{"--headless", "--autoplay", "--screenshot", "a.png"},
                               "--autoplay cannot be combined with --screenshot"},
                      FlagCase{{"--headless", "--autoplay", "--bench-frames", "5"},
                               "--autoplay cannot be combined with --bench-frames"},
                      FlagCase{{"--headless", "--autoplay", "--skill=careful"}, ""},
                      FlagCase{{"--headless", "--autoplay", "--skill", "clumsy"},
                               "--skill: 'clumsy' is not careless, average or careful"},
                      FlagCase{{"--headless", "--autoplay", "--skill"}, "--skill needs"},
                      FlagCase{{"--skill", "average"}, "--skill needs --autoplay"}));

TEST(Flags, TheRenderScaleIsLeftToTheSettingsUnlessGiven) {
  // An absent flag leaves the optional empty, which callers can tell apart from an explicit auto.
  EXPECT_FALSE(ParseOptions({}).options.render_scale.has_value());
  EXPECT_EQ(ParseOptions({"--render-scale", "auto"}).options.render_scale,
            RenderScale{.automatic = true});
  // 0.625 is 5/8, exact in binary, so comparing floats for equality holds here.
  EXPECT_EQ(ParseOptions({"--render-scale=0.625"}).options.render_scale,
            RenderScale{.fixed = 0.625f});
}

TEST(Flags, ValuesLandInTheOptions) {
  // Mixes the "--name value" and "--name=value" spellings, so both have to deliver their value.
  const ParseResult r = ParseOptions({"--headless", "--frames", "120", "--seed=9", "--level", "3"});
  // Stops on a parse error, since the field checks below would only add noise to it.
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(r.options.frames, 120);
  EXPECT_EQ(r.options.seed, 9u);
  EXPECT_EQ(r.options.level, 3);
}

// Calls Launch inside the test process, on a private copy of the assets and a profile path in a
// temporary folder, so tests may damage either one freely.
class LaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id separates test programs running at the same time, and the test name separates
    // tests within one program.
    dir = fs::temp_directory_path() /
          ("hd_launch_" + std::to_string(::getpid()) + "_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Wiping first also makes SetUp repeatable: the table-driven tests call it again for each case
    // to get undamaged assets and no profile.
    fs::remove_all(dir);
    fs::create_directories(dir);
    assets = dir / "assets";
    fs::copy(fs::path(HORNDASH_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
    // The data folder does not exist yet. A launch that stores a profile has to make it, and a
    // test that plants a profile must create the folder first.
    profile = dir / "data" / "profile.db";
  }
  void TearDown() override { fs::remove_all(dir); }

  // Takes the arguments by value because it appends the fixture's own paths. Returns the exit
  // code, and leaves the output in out and err.
  int Run(std::vector<std::string> args) {
    args.insert(args.end(), {"--profile", profile.string(), "--assets", assets.string()});
    const ParseResult r = ParseOptions(args);
    EXPECT_EQ(r.error, "");
    // Emptied on each call, so both streams hold the latest run only.
    out.str("");
    err.str("");
    return Launch(r.options, out, err);
  }
  // Goes through Run, so it replaces the output of the run before it; check that output first.
  // Text that is not JSON makes parse throw, which fails the test.
  nlohmann::json Dump() {
    EXPECT_EQ(Run({"--dump-profile"}), 0);
    return nlohmann::json::parse(out.str());
  }

  fs::path dir, assets, profile;
  std::ostringstream out, err;
};

TEST_F(LaunchTest, AHeadlessRunWritesTheBootDefaults) {
  EXPECT_EQ(Run({"--headless", "--frames", "120"}), 0) << err.str();
  const nlohmann::json dump = Dump();
  for (const char* k : {"Level", "Cash", "bull_img", "_color", "_Fogcolor", "rate"}) {
    // Compares the whole entry, so a right value stored under another type fails too.
    EXPECT_EQ(dump[k], (nlohmann::json{{"type", "int"}, {"value", 0}})) << k;
  }
  for (const char* k : {"LevelText", "Sound", "Vibrate"}) {
    EXPECT_EQ(dump[k], (nlohmann::json{{"type", "int"}, {"value", 1}})) << k;
  }
}

TEST_F(LaunchTest, BrokenSceneDataStopsTheLaunchAndTouchesNoProfile) {
  struct Breakage {
    const char* file;
    const char* text;
    const char* message;
  };
  const Breakage cases[] = {
      {"scenes/game.json", "{\"objects\": [", "game.json: not valid JSON"},
      {"scenes/game.json",
       R"({"objects": [{"name": "LM", "components": [{"type": "LevelManager", "loadlvl": "two"}]}]})",
       "game.json: /objects/0/components/0/loadlvl: expected a 32-bit integer"},
      {"templates/barrier_finish.json", R"({"name": 5})", "barrier_finish.json: /name"},
  };
  for (const Breakage& b : cases) {
    // Restores the assets, so the previous case's broken file cannot be what stops this launch,
    // and removes any profile, so one found below must come from this run.
    SetUp();
    // Opening truncates the file, and the temporary stream is closed at the end of the statement,
    // so the launch reads exactly this text.
    std::ofstream(assets / b.file) << b.text;
    EXPECT_EQ(Run({"--headless", "--frames", "10"}), 2) << b.file;
    EXPECT_NE(err.str().find(b.message), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(profile)) << "no profile was written";
  }
}

// Data that builds but would make a run that never ends is refused before play.
TEST_F(LaunchTest, LevelDataThatCannotEndIsRefusedAtLaunch) {
  // A change applied to the parsed JSON of a shipped file, which keeps the rest of it valid and
  // leaves the edited value as the reason for refusal.
  struct Edit {
    const char* what;
    const char* file;
    std::function<void(nlohmann::json&)> change;
    const char* message;
  };
  const Edit cases[] = {
      {"empty level list", "templates/levels.json",
       [](nlohmann::json& j) { j["components"][0]["levels"] = nlohmann::json::array(); },
       "the level list is empty"},
      {"game scene without objects", "scenes/game.json",
       [](nlohmann::json& j) { j["objects"] = nlohmann::json::array(); }, "no LevelManager"},
      {"empty boot scene", "scenes/boot.json",
       [](nlohmann::json& j) { j["objects"] = nlohmann::json::array(); },
       "boot.json: the boot scene has no StartScene"},
      {"negative hurdle power", "templates/box.json",
       [](nlohmann::json& j) {
         // A std::function because a lambda cannot call itself by name; the key may sit at any
         // depth of the template.
         std::function<void(nlohmann::json&)> walk = [&](nlohmann::json& o) {
           // -1e9 is exact even as a float, so the message can be matched digit for digit.
           if (o.is_object() && o.contains("_hurdlePower")) o["_hurdlePower"] = -1e9;
           // Looping over a plain number or string yields that same value once, so without this
           // test the recursion would never end.
           if (o.is_structured())
             for (auto& child : o) walk(child);
         };
         walk(j);
       },
       "_hurdlePower -1000000000.000000 is negative"},
      {"zero speed", "templates/bull.json",
       [](nlohmann::json& j) {
         for (auto& c : j["components"])
           if (c.contains("_speed_forward")) c["_speed_forward"] = 0;
       },
       "_speed_forward 0.000000 must be above 0"},
  };
  for (const Edit& e : cases) {
    SCOPED_TRACE(e.what);
    SetUp();
    nlohmann::json j;
    // The reading stream is gone by the end of this line, before the same file is reopened and
    // truncated for writing.
    std::ifstream(assets / e.file) >> j;
    e.change(j);
    std::ofstream(assets / e.file) << j.dump();
    EXPECT_EQ(Run({"--headless", "--frames", "10"}), 2);
    EXPECT_NE(err.str().find(e.message), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(profile)) << "no profile was written";
  }
}

TEST_F(LaunchTest, AGarbageProfileIsSetAsideAndTheGameStartsFresh) {
  fs::create_directories(profile.parent_path());
  // Repeating one byte cannot form the header that every SQLite database begins with.
  const std::string garbage(4096, '\x5a');
  std::ofstream(profile, std::ios::binary) << garbage;
  EXPECT_EQ(Run({"--headless", "--frames", "30"}), 0) << err.str();
  int aside = 0;
  for (const auto& e : fs::directory_iterator(profile.parent_path())) {
    // The trailing dot skips the fresh profile.db and its own "-wal" and "-shm" companions; the
    // two checks below skip such companions of the renamed file.
    if (e.path().filename().string().rfind("profile.db.", 0) != 0) continue;
    if (e.path().filename().string().find("-wal") != std::string::npos) continue;
    if (e.path().filename().string().find("-shm") != std::string::npos) continue;
    std::ifstream in(e.path(), std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), {});
    // Counts only exact copies, so a file that was renamed but altered leaves the count at 0.
    if (kept == garbage) ++aside;
  }
  EXPECT_EQ(aside, 1) << "the damaged file is kept, byte for byte";
  EXPECT_EQ(Dump()["LevelText"]["value"], 1);
}

TEST_F(LaunchTest, AHeadlessRunEndsWithOneSummaryLine) {
  for (const char* frames : {"120", "0"}) {
    EXPECT_EQ(Run({"--headless", "--frames", frames}), 0) << err.str();
    // 120 frames give 2.00 seconds, a fixed 60 frames per simulated second. Zero frames must still
    // print the line.
    const std::string seconds = *frames == '0' ? "0.00" : "2.00";
    // Compares the entire output, so a stray extra line fails as well.
    EXPECT_EQ(out.str(), "headless run: " + std::string(frames) + " frames, " + seconds +
                             " simulated seconds, profile " + profile.string() + "\n");
  }
  EXPECT_TRUE(fs::exists(profile));
}

// The README's example script names real objects that are on screen when it clicks them.
TEST_F(LaunchTest, TheReadmesInputScriptPlays) {
  std::ifstream readme(fs::path(HORNDASH_SOURCE_DIR) / "README.md");
  std::ofstream script(dir / "readme.txt");
  int lines = 0;
  for (std::string line; std::getline(readme, line);) {
    // Keeps lines such as "at 30 ..." and drops prose such as "at the start". The length is tested
    // before the fourth character is read.
    if (line.rfind("at ", 0) != 0 || line.size() < 4 || !std::isdigit(line[3])) continue;
    script << line << "\n";
    ++lines;
  }
  // Flushes the script to disk before the launch opens it.
  script.close();
  // Without a minimum, a README whose examples changed form would give an empty script that proves
  // nothing.
  ASSERT_GE(lines, 5);
  EXPECT_EQ(Run({"--headless", "--frames", "200", "--input-script", (dir / "readme.txt").string()}),
            0)
      << err.str();
}

TEST_F(LaunchTest, TheDumpIsSortedJson) {
  EXPECT_EQ(Run({"--headless", "--frames", "5"}), 0) << err.str();
  EXPECT_EQ(Run({"--dump-profile"}), 0);
  const std::string text = out.str();
  // Searches the raw text because a parsed nlohmann object sorts its keys itself and would hide
  // the order written. The quotes keep "Level" from matching LevelText.
  EXPECT_LT(text.find("\"Cash\""), text.find("\"Level\""));
  EXPECT_LT(text.find("\"Vibrate\""), text.find("\"_Fogcolor\"")) << "byte order: V < _";
}

}  // namespace
}  // namespace hd::app
