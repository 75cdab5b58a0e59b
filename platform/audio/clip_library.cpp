/*
 * Turns recipe files into clips and keeps one result per name. Get and LoadAll share the same map
 * and both go through Load, which checks the name, reads the file, parses it and synthesises. They
 * differ in how a recipe error ends: Get logs it and hands out null, LoadAll lets it through.
 * CheckFiles and Names look only at the folder and leave the map alone.
 */
#include "platform/audio/clip_library.h"

#include <algorithm>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/audio/audio_recipe.h"
#include "platform/core/file_read.h"
#include "platform/core/log.h"

namespace hd {
namespace {

bool IsSoundName(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

}  // namespace

ClipLibrary::ClipLibrary(std::filesystem::path dir) : dir_(std::move(dir)) {}

std::shared_ptr<const AudioClip> ClipLibrary::Get(const std::string& name) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  std::shared_ptr<const AudioClip> clip;
  try {
    clip = Load(name);
  } catch (const AudioRecipeError& e) {
    LogError(e.what());
  }
  // Stored even when null, so repeated Get calls for a bad recipe cost one load and one log line.
  clips_[name] = clip;
  return clip;
}

void ClipLibrary::LoadAll() {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir_, ec)) {
    throw AudioRecipeError(dir_.string() + ": not a folder of sound recipes");
  }
  for (const std::string& name : Names()) {
    auto& slot = clips_[name];
    // A null left by a failed Get is tried again, so its error is thrown here instead of staying
    // hidden.
    if (!slot) slot = Load(name);
  }
}

std::string ClipLibrary::CheckFiles() const {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".json") continue;
    const FileRead text = ReadWholeFile(it->path(), kMaxJsonBytes);
    if (!text.ok()) return it->path().string() + ": " + text.reason;
  }
  return {};
}

std::vector<std::string> ClipLibrary::Names() const {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    const auto& path = it->path();
    if (path.extension() == ".json" && it->is_regular_file(ec))
      names.push_back(path.stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::shared_ptr<const AudioClip> ClipLibrary::Load(const std::string& name) const {
  auto folder = dir_.filename();
  // A path with a trailing slash such as data/sounds/ has an empty filename; its parent gives
  // sounds, and messages then start with sounds/jump.json.
  if (folder.empty()) folder = dir_.parent_path().filename();
  const std::string where = (folder / (name + ".json")).generic_string();
  // Tested before the name goes into a path to open, so slashes and dots cannot lead out of the
  // folder.
  if (!IsSoundName(name)) {
    throw AudioRecipeError(where + ": not a sound name (letters, digits, _ and - only)");
  }
  const FileRead text = ReadWholeFile(dir_ / (name + ".json"), kMaxJsonBytes);
  if (text.status == FileRead::Status::kCannotOpen)
    throw AudioRecipeError(where + ": no such sound recipe in " + dir_.string());
  if (!text.ok()) throw AudioRecipeError(where + ": " + text.reason);
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(text.text);
  } catch (const nlohmann::json::parse_error& e) {
    throw AudioRecipeError(where + ": not valid JSON (" + e.what() + ")");
  }
  return std::make_shared<const AudioClip>(SynthesizeClip(json, name, where, render_samples_));
}

}  // namespace hd
