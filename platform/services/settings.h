#pragma once
// The game's settings, read from assets/settings.json:
//   {"store_page_url": "https://...", "ad_game_id": "...", "render_scale": "auto"}
// render_scale is optional: "auto" (the default) or a number from 0.5 to 1.0.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/render/render_scale.h"

namespace hd {

struct Settings {
  std::string store_page_url;  // an http or https address
  std::string ad_game_id;      // 1 to 64 of A-Z a-z 0-9 . _ -
  // The 3D scene's share of the window's pixels in play.
  RenderScale render_scale{.automatic = true};
};

struct SettingsResult {
  std::optional<Settings> settings;  // empty on error
  std::string error;                 // names the file and, where there is one, the key
};

SettingsResult LoadSettings(const std::filesystem::path& path);
// The same checks on text already read; where names the source in messages.
SettingsResult ParseSettings(std::string_view text, const std::string& where);

// <assets root>/settings.json
std::filesystem::path SettingsPathIn(const std::filesystem::path& assets_root);

}  // namespace hd
