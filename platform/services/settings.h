#pragma once
// The game's two settings, read from assets/settings.json:
//   {"store_page_url": "https://...", "ad_game_id": "..."}
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace hd {

struct Settings {
  std::string store_page_url;  // an http or https address
  std::string ad_game_id;      // 1 to 64 of A-Z a-z 0-9 . _ -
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
