#pragma once
// Where the profile lives inside the player's data folder, and how an unreadable profile file
// is moved out of the way. The data folder itself is the backend's to choose (the XDG data
// folder on the desktop, a folder kept in IndexedDB in a browser).
#include <chrono>
#include <filesystem>
#include <string>

namespace hd {

// The profile's file in a data folder; the analytics file sits beside it.
std::filesystem::path ProfilePathIn(const std::filesystem::path& data_folder);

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
