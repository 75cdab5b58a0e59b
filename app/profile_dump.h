#pragma once
// The read-only looks at a profile: every key as JSON, and the recorded progression events.
// The desktop program and the browser's print the same text.
#include <filesystem>
#include <iosfwd>

namespace hd::app {

// Exit codes as Launch's: 0 printed, 1 the file cannot be read.
int DumpProfile(const std::filesystem::path& profile_path, std::ostream& out, std::ostream& err);
int DumpAnalytics(const std::filesystem::path& profile_path, std::ostream& out, std::ostream& err);

}  // namespace hd::app
