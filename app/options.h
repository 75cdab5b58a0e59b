#pragma once
// The command line of horndash.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/skill.h"
#include "platform/render/render_scale.h"

namespace hd::app {

struct AppOptions {
  bool headless = false;
  std::optional<std::int64_t> frames;
  std::optional<std::filesystem::path> profile;
  std::optional<std::filesystem::path> assets;
  std::optional<std::uint64_t> seed;
  std::optional<std::int32_t> level;
  bool dump_profile = false;
  bool where = false;
  bool dump_analytics = false;
  std::optional<std::filesystem::path> screenshot;
  std::optional<std::filesystem::path> input_script;
  std::optional<std::int64_t> bench_frames;
  std::optional<RenderScale> render_scale;  // given: overrides the settings' value
  bool check_levels = false;
  bool autoplay = false;
  std::int32_t levels = 1;     // level ends the bot plays
  double tap_rate = 8.0;       // the bot's fight taps per second
  std::optional<Skill> skill;  // given: the bot plays so and its lines name how levels ended
  bool help = false;
  bool version = false;
};

struct ParseResult {
  AppOptions options;
  std::string error;  // empty when the command line is good
};

// args excludes the program name. Values go as "--flag VALUE" or "--flag=VALUE".
ParseResult ParseOptions(const std::vector<std::string>& args);
std::string Usage();

}  // namespace hd::app
