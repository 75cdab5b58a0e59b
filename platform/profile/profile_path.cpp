#include "platform/profile/profile_path.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <system_error>
#include <vector>

namespace hd {
namespace fs = std::filesystem;

namespace {

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  // A service environment may run without HOME; the password database still knows it.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return {};
}

constexpr std::array<const char*, 3> kCompanions = {"-wal", "-shm", "-journal"};

fs::path WithSuffix(const fs::path& p, const char* suffix) {
  fs::path out = p;
  out += suffix;
  return out;
}

bool Taken(const fs::path& candidate) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(candidate, ec))) return true;
  for (const char* c : kCompanions) {
    if (fs::exists(fs::symlink_status(WithSuffix(candidate, c), ec))) return true;
  }
  return false;
}

std::string Stamp(std::chrono::system_clock::time_point now) {
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

fs::path DefaultProfilePath() {
  const fs::path tail = fs::path("horndash") / "profile.db";
  // Only an absolute XDG_DATA_HOME counts; anything else is to be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
    return fs::path(xdg) / tail;
  }
  const std::string home = HomeFolder();
  if (home.empty()) return tail;
  return fs::path(home) / ".local" / "share" / tail;
}

MoveAsideResult MoveAside(const fs::path& path, std::chrono::system_clock::time_point now) {
  const std::string base = path.filename().string() + ".unreadable-" + Stamp(now);
  fs::path target;
  for (int n = 1;; ++n) {
    std::string name = base;
    if (n > 1) {
      name += '-';
      name += std::to_string(n);
    }
    target = path.parent_path() / name;
    if (!Taken(target)) break;
    if (n == 1000) return {{}, "no free name beside it"};
  }
  std::error_code ec;
  fs::rename(path, target, ec);
  if (ec) return {{}, "cannot rename it to \"" + target.string() + "\": " + ec.message()};
  for (const char* c : kCompanions) {
    const fs::path from = WithSuffix(path, c);
    if (!fs::exists(fs::symlink_status(from, ec))) continue;
    fs::rename(from, WithSuffix(target, c), ec);
    // A companion left behind would be read as part of the fresh profile; refuse to go on.
    if (ec)
      return {{},
              "moved it to \"" + target.string() + "\" but cannot move \"" + from.string() +
                  "\": " + ec.message()};
  }
  return {target, {}};
}

}  // namespace hd
