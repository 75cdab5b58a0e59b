#pragma once
// The analytics database file: a file of its own beside the profile, never the profile itself.
// Recognising it, moving an unreadable one aside, creating or migrating its table.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/profile/profile_store.h"

namespace hd::analytics_db {

// PRAGMA application_id of analytics files ("HDan"), distinct from the profile's mark so
// neither store ever adopts the other's file.
inline constexpr std::int32_t kAnalyticsApplicationId = 0x4844616e;
// Layout of the progression_events table (PRAGMA user_version).
inline constexpr int kAnalyticsSchemaVersion = 1;

struct Opened {
  SqlitePtr db;  // null on failure (or, for OpenExisting, when there is no file)
  std::string error;
};

// Opens or creates the file, creating missing parent folders. A damaged file, or another
// program's database, is moved aside under a timestamped name with a warning and a fresh file
// is started. The profile's file, a newer layout or a locked file is refused untouched.
Opened OpenFile(const std::filesystem::path& path);
Opened OpenMemory();
// Opens a file only for reading its events: never creates, moves or migrates anything.
// A missing file gives a null db and no error.
Opened OpenExisting(const std::filesystem::path& path);

}  // namespace hd::analytics_db
