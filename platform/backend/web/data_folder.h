#pragma once
// Browser build: the data folder kept in IndexedDB (data_folder.js, linked as a pre-js, mounts
// and loads it before main). These ask the page to copy the folder's changes there.
namespace hd {

// Where the page mounts the folder.
inline constexpr const char* kWebDataFolder = "/data";

// Soon: coalesces the saves of frames that follow each other.
void SaveDataFolderSoon();
// Now, or right after the save already running (a level end, the game's end).
void SaveDataFolderNow();

}  // namespace hd
