// Where the profile lives by default on the desktop.
#include "platform/backend/desktop/xdg_paths.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/profile/profile_path.h"

namespace hd {
namespace {

// Sets or unsets one environment variable for a scope.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    // Copied into a string because the setenv or unsetenv below may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // A variable that was unset before is unset again, not left as an empty string, so the two
  // states stay distinct for later tests.
  ~EnvVar() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
  // A copy would restore the variable a second time, at the end of its own scope.
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(XdgDataFolderTest, FollowsXdgDataHomeOrFallsBackToHome) {
  struct Case {
    const char* xdg;  // nullptr: unset
    const char* expected;
  };
  // Only an absolute XDG_DATA_HOME is followed. Unset, empty and relative values, "./data"
  // included, all lead to .local/share under HOME.
  const Case cases[] = {
      {"/data/me", "/data/me/horndash/profile.db"},
      {"/data/me/", "/data/me/horndash/profile.db"},
      {nullptr, "/home/player/.local/share/horndash/profile.db"},
      {"", "/home/player/.local/share/horndash/profile.db"},
      {"relative/data", "/home/player/.local/share/horndash/profile.db"},
      {"./data", "/home/player/.local/share/horndash/profile.db"},
  };
  EnvVar home("HOME", "/home/player");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
    // Restored at the end of each pass, so no case sees the value of the one before.
    EnvVar xdg("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(ProfilePathIn(XdgDataFolder()).lexically_normal(), std::filesystem::path(c.expected));
  }
}

TEST(XdgDataFolderTest, WithoutHomeUsesTheAccountsHomeFolder) {
  EnvVar home("HOME", nullptr);
  EnvVar xdg("XDG_DATA_HOME", nullptr);
  const std::filesystem::path p = ProfilePathIn(XdgDataFolder());
  // The folder depends on the account running the test, so only its being absolute and its last
  // two parts are checked.
  EXPECT_TRUE(p.is_absolute()) << p;
  EXPECT_EQ(p.filename(), "profile.db");
  EXPECT_EQ(p.parent_path().filename(), "horndash");
}

}  // namespace
}  // namespace hd
