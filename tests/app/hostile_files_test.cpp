// Every file the game reads from outside, replaced by a FIFO, a symlink to /dev/zero, a folder
// or an oversized file: each run ends at once with status 2, naming the file and the reason,
// without hanging and without growing its memory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/app/run_game.h"

namespace hd::app {
namespace {

namespace fs = std::filesystem;

// The first three are not regular files. The last is one, and only its size gives a reason to
// refuse it.
enum class Hostile { kFifo, kDevZero, kFolder, kOversized };

const char* Name(Hostile h) {
  switch (h) {
    case Hostile::kFifo:
      return "FIFO";
    case Hostile::kDevZero:
      return "symlink to /dev/zero";
    case Hostile::kFolder:
      return "folder";
    case Hostile::kOversized:
      return "oversized file";
  }
  // Reached only by a value outside the enumerators.
  return "?";
}

// Replaces whatever is at the path. A failed ASSERT in here returns from this helper only, not
// from the calling test.
void Plant(const fs::path& at, Hostile h) {
  // Cleared first because mkfifo and create_symlink fail on a path that exists.
  fs::remove_all(at);
  switch (h) {
    case Hostile::kFifo:
      ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
      break;
    case Hostile::kDevZero:
      fs::create_symlink("/dev/zero", at);
      break;
    case Hostile::kFolder:
      fs::create_directory(at);
      break;
    case Hostile::kOversized:  // sparse: costs no disk, reads as 5 MB of NULs
      std::ofstream(at).close();
      // 5u << 20 is 5242880 bytes, past the 4 MB limit the refusal names. The file must exist
      // before it can be resized, hence the empty one above.
      fs::resize_file(at, 5u << 20);
      break;
  }
}

// One kind of input file and how to find it; the name in what also decides below which flags the
// run gets.
struct Reader {
  const char* what;
  // The file to replace, given the assets folder and a scratch folder.
  std::function<fs::path(const fs::path& assets, const fs::path& scratch)> file;
  // False leaves out the oversized case, as for the profile.
  bool can_be_oversized = true;
};

fs::path FirstJsonIn(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".json") files.push_back(e.path());
  // Directory order is unspecified; sorting picks the same file on each run. A folder without JSON
  // gives an empty path, which the test rejects.
  std::sort(files.begin(), files.end());
  return files.empty() ? fs::path() : files.front();
}

class HostileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("hd_hostile_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "scratch");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(HostileFiles, EveryReaderRefusesWithStatusTwoNamingFileAndReason) {
  const std::vector<Reader> readers = {
      {"scene", [](const fs::path& a, const fs::path&) { return a / "scenes" / "game.json"; }},
      {"scene list",
       [](const fs::path& a, const fs::path&) { return a / "scenes" / "index.json"; }},
      {"template", [](const fs::path& a, const fs::path&) { return FirstJsonIn(a / "templates"); }},
      {"sound recipe",
       [](const fs::path& a, const fs::path&) { return FirstJsonIn(a / "sounds"); }},
      {"settings", [](const fs::path& a, const fs::path&) { return a / "settings.json"; }},
      {"input script", [](const fs::path&, const fs::path& s) { return s / "play.txt"; }},
      {"profile", [](const fs::path&, const fs::path& s) { return s / "profile.db"; }, false},
  };
  const fs::path source_assets = fs::path(HORNDASH_SOURCE_DIR) / "assets";
  // Seven readers times four replacements, less the one oversized profile, makes 27 runs.
  for (const Reader& reader : readers) {
    for (Hostile h : {Hostile::kFifo, Hostile::kDevZero, Hostile::kFolder, Hostile::kOversized}) {
      if (h == Hostile::kOversized && !reader.can_be_oversized) continue;
      SCOPED_TRACE(std::string(reader.what) + " as a " + Name(h));
      const fs::path assets = dir_ / "assets";
      const fs::path scratch = dir_ / "case";
      // A fresh copy for each run, so exactly one file is hostile and the refusal can only be
      // about that one.
      fs::remove_all(assets);
      fs::remove_all(scratch);
      fs::create_directories(scratch);
      fs::copy(source_assets, assets, fs::copy_options::recursive);
      const fs::path file = reader.file(assets, scratch);
      ASSERT_FALSE(file.empty());
      Plant(file, h);
      std::vector<std::string> args = {"--headless", "--frames",      "30",
                                       "--assets",   assets.string(), "--profile"};
      // Completes the trailing "--profile". Only the profile case points it at the planted file;
      // the others get a path where nothing exists yet.
      args.push_back(std::string(reader.what) == "profile" ? file.string()
                                                           : (scratch / "p.db").string());
      // The script has no default place in these runs, so it has to be named to be read.
      if (std::string(reader.what) == "input script") {
        args.push_back("--input-script");
        args.push_back(file.string());
      }
      const test::GameRun run = test::RunGame(args, dir_ / "scratch", 20.0);
      EXPECT_EQ(run.status, 2) << run.err;
      EXPECT_NE(run.err.find(file.string()), std::string::npos) << run.err;
      // The reason must match the kind: a sparse file passes the file type check and has to be
      // caught by its size.
      const char* reason = h == Hostile::kOversized ? "larger than 4 MB" : "not a regular file";
      EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
      // Reading even part of /dev/zero or the big file would show here; the game itself
      // needs well under this, with or without the sanitizers.
      EXPECT_LT(run.max_rss_kb, 400 * 1024);
    }
  }
}

TEST_F(HostileFiles, AProfileUnderSomethingThatIsNoFolderIsABadPath) {
  const fs::path not_a_folder = dir_ / "plain";
  // A plain file where a parent folder is needed, so no profile can be created beneath it.
  std::ofstream(not_a_folder) << "x";
  const fs::path profile = not_a_folder / "profile.db";
  const test::GameRun run = test::RunGame(
      {"--headless", "--frames", "5", "--profile", profile.string()}, dir_ / "scratch");
  EXPECT_EQ(run.status, 2) << run.err;
  // The parent's path is also the start of the profile's path, so a message naming either one
  // passes.
  EXPECT_NE(run.err.find(not_a_folder.string()), std::string::npos) << run.err;
}

}  // namespace
}  // namespace hd::app
