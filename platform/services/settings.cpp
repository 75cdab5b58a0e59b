/*
 * Turns the settings file into checked Settings or a single error text. LoadSettings tests the
 * path, reads the file under a size cap and passes its text to ParseSettings, which stops at the
 * first problem: JSON syntax, then unknown keys, then the render scale, then the two required
 * strings. Failures go through Fail, so settings is empty whenever error is filled.
 */
#include "platform/services/settings.h"

#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/core/file_read.h"
#include "platform/services/web_address.h"

namespace hd {
namespace fs = std::filesystem;

namespace {

using Json = nlohmann::json;

constexpr const char* kStoreKey = "store_page_url";
constexpr const char* kGameIdKey = "ad_game_id";
constexpr const char* kScaleKey = "render_scale";
constexpr std::size_t kMaxGameId = 64;

// Returns an empty string for a good id, else a reason worded to follow the key's name in the
// message.
std::string GameIdProblem(const std::string& id) {
  if (id.empty()) return "must not be empty";
  if (id.size() > kMaxGameId) return "must be at most 64 characters";
  for (char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '-';
    if (!ok) return "may hold only letters, digits, '.', '_' and '-'";
  }
  return {};
}

SettingsResult Fail(const std::string& where, const std::string& what) {
  return {std::nullopt, where + ": " + what};
}

// nlohmann's messages start with "[json.exception.parse_error.101] "; the rest is the part
// a person needs.
std::string ParseMessage(const Json::parse_error& e) {
  std::string text = e.what();
  // The text is cut only when it begins with the tag; a message of another shape is kept whole.
  if (const std::size_t close = text.find("] ");
      text.rfind("[json.", 0) == 0 && close != std::string::npos) {
    text.erase(0, close + 2);
  }
  return text;
}

}  // namespace

SettingsResult ParseSettings(std::string_view text, const std::string& where) {
  Json doc;
  try {
    doc = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    return Fail(where, "not valid JSON: " + ParseMessage(e));
  }
  if (!doc.is_object()) return Fail(where, "must hold a JSON object with the settings");
  // Unknown keys are refused, not skipped: a misspelt render_scale would otherwise quietly leave
  // the default in force.
  for (const auto& [key, value] : doc.items()) {
    if (key != kStoreKey && key != kGameIdKey && key != kScaleKey) {
      return Fail(where, "key \"" + key + "\": unknown setting (expected \"" + kStoreKey +
                             "\", \"" + kGameIdKey + "\" and optionally \"" + kScaleKey + "\")");
    }
  }
  Settings s;
  // The key is optional; without it s keeps the automatic scale from its initialiser.
  if (const auto it = doc.find(kScaleKey); it != doc.end()) {
    std::string why;
    std::optional<RenderScale> scale;
    if (it->is_string()) {
      scale = ParseRenderScale(it->get<std::string>(), &why);
    } else if (it->is_number()) {
      const double v = it->get<double>();
      // The range is tested on the double, before narrowing to float. Integers count as numbers
      // too, so a plain 1 is checked here like 1.0.
      if (v >= kMinRenderScale && v <= kMaxRenderScale) {
        scale = RenderScale{.automatic = false, .fixed = static_cast<float>(v)};
      } else {
        why = it->dump() + " is outside 0.5 to 1.0";
      }
    } else {
      why = std::string("must be \"auto\" or a number, not ") + it->type_name();
    }
    // Each failing branch above leaves scale empty and its reason in why, so one exit serves them
    // all.
    if (!scale) return Fail(where, std::string("key \"") + kScaleKey + "\": " + why);
    s.render_scale = *scale;
  }
  for (const char* key : {kStoreKey, kGameIdKey}) {
    const auto it = doc.find(key);
    if (it == doc.end()) return Fail(where, std::string("key \"") + key + "\": missing");
    if (!it->is_string()) {
      return Fail(where,
                  std::string("key \"") + key + "\": must be a string, not " + it->type_name());
    }
    std::string value = it->get<std::string>();
    // The loop copies the constants' own pointers, so == on addresses picks the right check here.
    // A key taken from the document would need a text comparison, as in the unknown-key test.
    const std::string problem = key == kStoreKey ? WebAddressProblem(value) : GameIdProblem(value);
    if (!problem.empty()) {
      const std::string what =
          key == kStoreKey ? "must be an http or https address (" + problem + ")" : problem;
      return Fail(where, std::string("key \"") + key + "\": " + what);
    }
    (key == kStoreKey ? s.store_page_url : s.ad_game_id) = std::move(value);
  }
  return {std::move(s), {}};
}

SettingsResult LoadSettings(const fs::path& path) {
  const std::string where = path.string();
  std::error_code ec;
  // The error_code overload reports failure through the status instead of throwing; a path that is
  // not there makes exists() false.
  const fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) return Fail(where, "the settings file is missing");
  if (!fs::is_regular_file(status)) return Fail(where, "the settings file is not a regular file");
  const FileRead text = ReadWholeFile(path, kMaxJsonBytes);
  switch (text.status) {
    case FileRead::Status::kOk:
      return ParseSettings(text.text, where);
    // These two statuses carry a reason that completes the sentence; the remaining ones share a
    // general message.
    case FileRead::Status::kNotRegular:
    case FileRead::Status::kTooLarge:
      return Fail(where, "the settings file is " + text.reason);
    default:
      return Fail(where, "cannot read the settings file");
  }
}

fs::path SettingsPathIn(const fs::path& assets_root) {
  return assets_root / "settings.json";
}

}  // namespace hd
