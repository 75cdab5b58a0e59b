// The horndash process as a desktop sees it: started with no display, and ended by a signal
// while its window is open.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/profile/profile_store.h"

namespace hd::app {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id too: several checkouts may run these tests on one machine at once.
    dir = fs::temp_directory_path() /
          ("hd_process_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    profile = dir / "profile.db";
  }
  void TearDown() override {
    Reap();
    fs::remove_all(dir);
  }

  // Ends a child that outlived its test.
  void Reap() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }

  // Starts horndash on the source tree's assets and a profile of its own; `no_display`
  // takes the display variables out of its environment.
  void Start(std::vector<std::string> args, bool no_display) {
    args.insert(args.begin(), HORNDASH_BIN);
    args.insert(args.end(), {"--profile", profile.string(), "--assets",
                             (fs::path(HORNDASH_SOURCE_DIR) / "assets").string()});
    Reap();
    const std::string out_path = (dir / "stdout").string(), err_path = (dir / "stderr").string();
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (no_display) {
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) unsetenv(v);
      }
      if (!freopen(out_path.c_str(), "w", stdout) || !freopen(err_path.c_str(), "w", stderr))
        _exit(126);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }

  // The exit status, or -1 when the process is still running after `limit` (or was killed
  // by a signal).
  int WaitFor(std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (true) {
      int status = 0;
      const pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (Clock::now() > end) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  std::string Read(const char* name) {
    std::ifstream in(dir / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir, profile;
  pid_t pid = -1;
};

TEST_F(ProcessTest, WithoutADisplayOnlyTheInteractiveGameIsRefused) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;  // in its error output
  };
  const fs::path png = dir / "shot.png";
  const Case cases[] = {
      {{}, 2, "no display to show the game on"},
      {{"--frames", "30"}, 2, "--headless, --screenshot and --bench-frames need no display"},
      {{"--screenshot", png.string(), "--frames", "2"}, 0, ""},
      {{"--bench-frames", "2"}, 0, ""},
      {{"--headless", "--frames", "2"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(no flags)" : c.args.front());
    Start(c.args, /*no_display=*/true);
    EXPECT_EQ(WaitFor(std::chrono::seconds(60)), c.status) << Read("stderr");
    EXPECT_NE(Read("stderr").find(c.says), std::string::npos) << Read("stderr");
  }
  EXPECT_TRUE(fs::exists(png));
}

TEST_F(ProcessTest, ASignalEndsTheWindowedGameAtOnceWithItsProfileCommitted) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display; run under xvfb-run -a";
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    fs::remove(profile);
    Start({"--seed", "1"}, /*no_display=*/false);
    // The boot scene writes its defaults in the first frames; wait until one is committed.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    bool booted = false;
    while (!booted && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (!fs::exists(profile)) continue;
      auto opened = ProfileStore::ReadOnly(profile);  // the running game holds the lock
      booted = opened.store && opened.store->HasKey("LevelText");
    }
    ASSERT_TRUE(booted) << Read("stderr");
    ASSERT_EQ(kill(pid, signal), 0);
    // Left alone the game runs until closed, so ending within the wait is the signal's
    // doing; the bound is loose because a loaded sanitizer build can take a second to exit.
    EXPECT_EQ(WaitFor(std::chrono::seconds(10)), 0) << Read("stderr");
    auto opened = ProfileStore::Open(profile);
    ASSERT_TRUE(opened.store) << opened.error;
    EXPECT_EQ(opened.store->GetInt("LevelText"), 1);
  }
}

}  // namespace
}  // namespace hd::app
