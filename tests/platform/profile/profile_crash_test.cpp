// A process killed at any instant keeps exactly the frames it committed, never part of one.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/profile/profile_store.h"
#include "profile_test_util.h"

namespace hd {
namespace {

using test::OpenOrFail;
using test::TempDir;

constexpr int kKeysPerFrame = 200;

// One game frame: every key takes the frame number; a torn commit would show mixed values.
void WriteFrame(ProfileStore& store, int frame) {
  for (int k = 0; k < kKeysPerFrame; ++k) {
    const std::string key = "k" + std::to_string(k);
    if (k % 2) {
      store.SetInt(key, frame);
    } else {
      store.SetFloat(key, static_cast<float>(frame) + 0.5f);
    }
  }
  store.SetInt("frame", frame);
}

// Returns the frame every key agrees on (0 for an empty profile), or -1 if they disagree.
int AgreedFrame(const ProfileStore& store) {
  const int frame = store.GetInt("frame");
  if (frame == 0) return store.All().empty() ? 0 : -1;
  for (int k = 0; k < kKeysPerFrame; ++k) {
    const std::string key = "k" + std::to_string(k);
    const bool same = k % 2 ? store.GetInt(key) == frame
                            : store.GetFloat(key) == static_cast<float>(frame) + 0.5f;
    if (!same) return -1;
  }
  return static_cast<int>(store.All().size()) == kKeysPerFrame + 1 ? frame : -1;
}

TEST(ProfileCrashTest, KillAfterACommitKeepsThatFrameAndLosesTheNext) {
  TempDir dir;
  const auto file = dir / "profile.db";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto r = ProfileStore::Open(file);
    if (!r.store) _exit(3);
    WriteFrame(*r.store, 1);
    if (!r.store->Commit()) _exit(4);
    WriteFrame(*r.store, 2);
    r.store->SetInt("only_in_frame_2", 1);
    kill(getpid(), SIGKILL);
    _exit(5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  auto store = OpenOrFail(file);
  EXPECT_EQ(AgreedFrame(*store), 1);
  EXPECT_FALSE(store->HasKey("only_in_frame_2"));
}

TEST(ProfileCrashTest, KillDuringCommitsNeverLeavesATornFrame) {
  TempDir dir;
  const auto file = dir / "profile.db";
  int reached = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      auto r = ProfileStore::Open(file);
      if (!r.store) _exit(3);
      for (int frame = r.store->GetInt("frame") + 1;; ++frame) {
        WriteFrame(*r.store, frame);
        if (!r.store->Commit()) _exit(4);
        if (write(fds[1], &frame, sizeof frame) != sizeof frame) _exit(5);
      }
    }
    close(fds[1]);
    // Different moments each round: before the first commit, and deep into a run.
    std::this_thread::sleep_for(std::chrono::microseconds(500 + round * 2700));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    int reported = reached;
    int frame = 0;
    while (read(fds[0], &frame, sizeof frame) == sizeof frame) reported = frame;
    close(fds[0]);

    auto store = OpenOrFail(file);
    const int agreed = AgreedFrame(*store);
    ASSERT_NE(agreed, -1) << "keys from different frames: a torn commit";
    // The last reported commit is there; one more may have finished before its report.
    EXPECT_GE(agreed, reported);
    EXPECT_LE(agreed, reported + 1);
    reached = agreed;
  }
  EXPECT_GT(reached, 1) << "the child never got to commit; the test proved nothing";
}

}  // namespace
}  // namespace hd
