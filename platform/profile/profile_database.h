#pragma once
// Opening the profile's SQLite file: recognising it, moving an unreadable one aside, creating
// or migrating the table and loading every value.
#include <filesystem>
#include <string>

#include "platform/profile/profile_store.h"

namespace hd::profile_db {

struct Opened {
  SqlitePtr db;  // null on failure
  ProfileStore::ValueMap values;
  std::string error;
};

// Opens the profile file, moving an unreadable one aside first (see ProfileStore::Open).
Opened OpenFile(const std::filesystem::path& path);
Opened OpenMemory();

}  // namespace hd::profile_db
