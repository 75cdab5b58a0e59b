// A full disk, simulated with a file-size limit in a child process: commits fail without
// losing anything, and succeed with every write once there is room again.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <string_view>

#include "profile_test_util.h"

namespace hd {
namespace {

// Runs `body` in a forked child and returns its exit status (0 = all checks held).
int InChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(ProfileFullDiskTest, AFailedCommitKeepsTheWritesAndTheFileIntact) {
  test::TempDir dir;
  const auto path = dir.path() / "profile.db";
  const int status = InChild([&]() -> int {
    std::signal(SIGXFSZ, SIG_IGN);  // over-size writes fail with EFBIG instead of killing us
    SetLogSink([](LogLevel, std::string_view) {});
    auto opened = ProfileStore::Open(path);
    if (!opened.store) return 1;
    ProfileStore& store = *opened.store;
    store.SetInt("Cash", 100);
    if (!store.Commit()) return 2;

    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlim_t hard = limit.rlim_max;
    limit.rlim_cur = 64 * 1024;  // the "disk" is now full
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
    for (int i = 0; i < 4000; ++i)
      store.SetInt("key" + std::to_string(i) + std::string(40, 'x'), i);
    store.SetInt("Cash", 250);
    if (store.Commit()) return 4;  // cannot fit
    if (!store.HasPendingWrites()) return 5;
    if (store.GetInt("Cash") != 250) return 6;  // reads still see the frame's writes

    limit.rlim_cur = hard;  // room again
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 7;
    if (!store.Commit()) return 8;
    return 0;
  });
  ASSERT_EQ(status, 0);
  auto reopened = ProfileStore::Open(path);
  ASSERT_TRUE(reopened.store) << reopened.error;
  EXPECT_EQ(reopened.store->GetInt("Cash"), 250);
  EXPECT_EQ(reopened.store->GetInt("key3999" + std::string(40, 'x')), 3999);
}

TEST(ProfileFullDiskTest, AFailedCommitLeavesTheLastCommittedFrameOnDisk) {
  test::TempDir dir;
  const auto path = dir.path() / "profile.db";
  const int status = InChild([&]() -> int {
    std::signal(SIGXFSZ, SIG_IGN);
    SetLogSink([](LogLevel, std::string_view) {});
    auto opened = ProfileStore::Open(path);
    if (!opened.store) return 1;
    opened.store->SetInt("Level", 3);
    opened.store->SetInt("LevelText", 4);
    if (!opened.store->Commit()) return 2;
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 32 * 1024;
    setrlimit(RLIMIT_FSIZE, &limit);
    opened.store->SetInt("Level", 4);
    for (int i = 0; i < 4000; ++i)
      opened.store->SetFloat("f" + std::to_string(i) + std::string(40, 'y'), 1.5f);
    opened.store->SetInt("LevelText", 5);
    if (opened.store->Commit()) return 3;
    _exit(0);  // killed before there was room again
  });
  ASSERT_EQ(status, 0);
  auto reopened = ProfileStore::Open(path);
  ASSERT_TRUE(reopened.store) << reopened.error;
  EXPECT_EQ(reopened.store->GetInt("Level"), 3) << "no half-applied frame";
  EXPECT_EQ(reopened.store->GetInt("LevelText"), 4);
  EXPECT_FALSE(reopened.store->HasKey("f0" + std::string(40, 'y')));
}

}  // namespace
}  // namespace hd
