#pragma once
// Opening the profile's SQLite file: recognising it, moving an unreadable one aside, creating
// or migrating the table and loading every value.
#include <filesystem>
#include <string>

#include "platform/profile/profile_store.h"

namespace hd::profile_db {

struct Opened {
  SqlitePtr db;  // null on failure (and always for ReadFile)
  ProfileStore::ValueMap values;
  ProfileStore::KeySet unusable;  // rows left as they are (see LoadRows)
  std::string error;
  bool ok = false;
  bool read_only = false;  // a newer layout: play it, never write it
  bool bad_path = false;   // not a regular file, or its folder is not a folder
};

// Opens the profile file, moving an unreadable one aside first (see ProfileStore::Open).
Opened OpenFile(const std::filesystem::path& path);
// Reads every value of an existing profile without changing anything on disk: a missing
// file, a damaged one or another program's database is an error, never created or moved.
Opened ReadFile(const std::filesystem::path& path);
Opened OpenMemory();
// A path that cannot name a profile at all (something that is not a regular file, or under
// something that is not a folder): the command line is wrong, not the file.
bool BadPath(const std::filesystem::path& path);

}  // namespace hd::profile_db
