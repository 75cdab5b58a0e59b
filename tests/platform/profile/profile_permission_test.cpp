// Opening a profile where the folder or the file cannot be written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/profile/profile_store.h"
#include "profile_test_util.h"

namespace hd {
namespace {

namespace fs = std::filesystem;
using test::OpenOrFail;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Each case runs where the folder cannot be written; Open must fail with a message naming the
// path and the reason, and leave any existing file exactly as it was.
struct NoWriteCase {
  const char* name;
  const char* file;      // relative to the read-only folder
  const char* existing;  // bytes of a file already there, or nullptr
  const char* reason;
};

TEST(ProfilePermissionTest, UnwritableFolderGivesAClearErrorAndTouchesNothing) {
  const NoWriteCase cases[] = {
      {"folder to create", "sub/profile.db", nullptr, "Permission denied"},
      {"no file yet", "profile.db", nullptr, "unable to open"},
      {"garbage that cannot be moved", "profile.db", "garbage garbage", "cannot be moved aside"},
  };
  for (const NoWriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path locked = dir / "locked";
    fs::create_directory(locked);
    const fs::path file = locked / c.file;
    if (c.existing) WriteBytes(file, c.existing);
    std::string failure;
    const bool ran = test::RunWithoutWriteAccess(
        locked,
        [&]() -> std::string {
          ProfileStore::OpenResult r = ProfileStore::Open(file);
          if (r.store) return "opened a profile in a folder it cannot write";
          if (r.error.find(file.string()) == std::string::npos) return "no path in: " + r.error;
          if (r.error.find(c.reason) == std::string::npos) return "no reason in: " + r.error;
          return {};
        },
        &failure);
    if (!ran) GTEST_SKIP() << "cannot take write access away here";
    EXPECT_EQ(failure, "");
    if (c.existing) {
      EXPECT_EQ(ReadBytes(file), c.existing);
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(locked)) names.push_back(e.path().filename());
    EXPECT_EQ(names.size(), c.existing ? 1u : 0u);
  }
}

TEST(ProfilePermissionTest, ReadOnlyProfileFileIsAnError) {
  TempDir dir;
  const fs::path file = dir / "profile.db";
  OpenOrFail(file).reset();
  chmod(file.c_str(), 0444);
  std::string failure;
  // Only the file is protected; the helper locks a folder, so give it an unused one.
  const fs::path locked = dir / "unused";
  fs::create_directory(locked);
  const bool ran = test::RunWithoutWriteAccess(
      locked,
      [&]() -> std::string {
        if (access(file.c_str(), W_OK) == 0) return "file still writable";
        ProfileStore::OpenResult r = ProfileStore::Open(file);
        if (r.store) return "opened a read-only profile for writing";
        if (r.error.find(file.string()) == std::string::npos) return "no path in: " + r.error;
        if (r.error.find("read-only") == std::string::npos) return "no reason in: " + r.error;
        return {};
      },
      &failure);
  if (!ran) GTEST_SKIP() << "cannot take write access away here";
  EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace hd
