/*
 * Prints a profile or its recorded events to out, and turns a failed read into a line on err and
 * exit code 1. In that case nothing is written to out.
 */
#include "app/profile_dump.h"

#include <ostream>

#include "platform/profile/profile_store.h"
#include "platform/services/analytics_store.h"

namespace hd::app {

int DumpProfile(const std::filesystem::path& profile_path, std::ostream& out, std::ostream& err) {
  // Inspection never writes: no file created, moved aside or migrated.
  auto opened = ProfileStore::ReadOnly(profile_path);
  if (!opened.store) {
    err << "horndash: " << opened.error << "\n";
    return 1;
  }
  out << opened.store->DumpJson() << "\n";
  return 0;
}

int DumpAnalytics(const std::filesystem::path& profile_path, std::ostream& out, std::ostream& err) {
  // The events' path is derived from the profile's, so callers pass the same path to both dumps.
  const auto dump = DumpAnalyticsJsonLines(AnalyticsPathFor(profile_path));
  if (!dump.error.empty()) {
    err << "horndash: " << dump.error << "\n";
    return 1;
  }
  out << dump.text;
  return 0;
}

}  // namespace hd::app
