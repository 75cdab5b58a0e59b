/*
 * Names the profile file and renames an unreadable one out of the way. MoveAside finds a free
 * name, moves the main file, then its companions, and gives up at the first rename that fails.
 */
#include "platform/profile/profile_path.h"

#include <array>
#include <ctime>
#include <system_error>

namespace hd {
namespace fs = std::filesystem;

namespace {

constexpr std::array<const char*, 3> kCompanions = {"-wal", "-shm", "-journal"};

fs::path WithSuffix(const fs::path& p, const char* suffix) {
  fs::path out = p;
  out += suffix;
  return out;
}

// Companion names count too, since renaming onto a leftover "-wal" would overwrite it.
// symlink_status does not follow links, so a dangling link also makes a name taken.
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
  // The local time takes 15 characters plus the terminator, as in 20300102-030405.
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

fs::path ProfilePathIn(const fs::path& data_folder) {
  return data_folder / "profile.db";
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
    // Checked after the name ending in "-1000" has been tried, so the search cannot run forever.
    if (n == 1000) return {{}, "no free name beside it"};
  }
  std::error_code ec;
  // The main file goes first: if this fails, nothing has been moved yet.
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
