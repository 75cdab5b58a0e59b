#pragma once
// The ways horndash runs a booted engine: headless, in a window, to a screenshot, or as the
// frame benchmark.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/options.h"
#include "platform/input/input_script.h"

namespace hd {
class Engine;
}

namespace hd::app {

// Returns the exit status; 2 when the input script or the scene data fails.
int RunEngine(Engine& engine, const AppOptions& options, std::optional<InputScript> script,
              std::ostream& out, std::ostream& err);

// The line a headless run without the bot ends with: its frames (fixed ones, so also the
// game time) and the profile it wrote.
std::string HeadlessSummary(std::int64_t frames, const std::filesystem::path& profile);

// Asks a running loop to finish at the end of its frame (signals).
void RequestStop();

}  // namespace hd::app
