#pragma once
// Where the profile lives, and how an unreadable profile file is moved out of the way.
#include <chrono>
#include <filesystem>
#include <string>

namespace hd {

// $XDG_DATA_HOME/horndash/profile.db, else $HOME/.local/share/horndash/profile.db. An empty
// or relative XDG_DATA_HOME is ignored.
std::filesystem::path DefaultProfilePath();

struct MoveAsideResult {
  std::filesystem::path moved_to;  // empty on failure
  std::string error;
};
// Renames path to "<name>.unreadable-YYYYMMDD-HHMMSS" in the same folder (adding "-2", "-3",
// ... if that name is taken, so nothing is ever overwritten), together with its SQLite
// companions (-wal, -shm, -journal) so they cannot be replayed into the fresh profile.
MoveAsideResult MoveAside(const std::filesystem::path& path,
                          std::chrono::system_clock::time_point now);

}  // namespace hd
