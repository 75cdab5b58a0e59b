/*
 * Finds the assets folder and turns scenes and templates into shared, parsed JSON. Lookups try the
 * in-memory maps first and then the files under root_, so an added scene or template hides a file
 * with the same index or name. Files go through ReadJson, which reports read errors, syntax errors
 * and excess depth as SceneError. Const lookups fill the mutable caches for the scene list and the
 * templates, while a scene file is parsed again on each request.
 */
#include "platform/core/assets.h"

#include "platform/core/file_read.h"

namespace hd {

std::filesystem::path AssetLibrary::DefaultRoot() {
  std::error_code ec;
  // An installed binary finds its assets beside it, wherever the prefix was moved to, even
  // when the tree it was built from is still around with assets of another version.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // With the binary at /opt/g/bin/horndash and ../share/horndash/assets as the relative part,
    // this gives /opt/g/share/horndash/assets. The ".." is folded as text, without looking at the
    // disk.
    const std::filesystem::path beside =
        (exe.parent_path() / HORNDASH_INSTALLED_ASSETS_FROM_BIN).lexically_normal();
    // A folder counts as assets only if it holds scenes. The error_code overload makes a failed
    // lookup false instead of throwing, so the next candidate gets its turn.
    if (std::filesystem::is_directory(beside / "scenes", ec)) return beside;
  }
  const std::filesystem::path source = HORNDASH_SOURCE_ASSETS;
  if (std::filesystem::is_directory(source / "scenes", ec)) return source;
  // The last candidate is returned unchecked; if it is missing, the first scene read reports it.
  return HORNDASH_INSTALLED_ASSETS;
}

void AssetLibrary::CheckNesting(const nlohmann::json& data, const std::string& where) {
  constexpr int kMaxDepth = 256;
  // An explicit stack keeps the check itself from recursing. The root has depth 1, so 256 nested
  // arrays pass and the 257th throws; scalars add no level.
  std::vector<std::pair<const nlohmann::json*, int>> todo{{&data, 1}};
  while (!todo.empty()) {
    // Copies the pair, since pop_back would leave a reference dangling.
    const auto [value, depth] = todo.back();
    todo.pop_back();
    if (!value->is_structured()) continue;
    if (depth > kMaxDepth)
      throw SceneError(where + ": nests arrays and objects more than " + std::to_string(kMaxDepth) +
                       " levels deep");
    for (const auto& element : *value) todo.emplace_back(&element, depth + 1);
  }
}

std::shared_ptr<const nlohmann::json> AssetLibrary::ReadJson(const std::filesystem::path& file,
                                                             const std::string& where) {
  FileRead text = ReadWholeFile(file, kMaxJsonBytes);
  if (text.status == FileRead::Status::kCannotOpen)
    throw SceneError(where + ": cannot be read (missing or not readable)");
  if (!text.ok()) throw SceneError(where + ": " + text.reason);
  std::shared_ptr<const nlohmann::json> data;
  try {
    data = std::make_shared<const nlohmann::json>(nlohmann::json::parse(text.text));
  } catch (const nlohmann::json::parse_error& e) {
    // e.what() carries the byte position and the token that broke the parse.
    throw SceneError(where + ": not valid JSON: " + e.what());
  }
  CheckNesting(*data, where);
  return data;
}

void AssetLibrary::AddScene(int index, nlohmann::json scene, std::string where) {
  scenes_[index] = {std::move(where), std::make_shared<const nlohmann::json>(std::move(scene))};
}

void AssetLibrary::AddTemplate(const std::string& name, nlohmann::json object, std::string where) {
  if (where.empty()) where = "template " + name;
  templates_[name] =
      Template(name, std::move(where), std::make_shared<const nlohmann::json>(std::move(object)));
}

std::vector<std::string> AssetLibrary::SceneFiles() const {
  if (scene_files_read_ || root_.empty()) return scene_files_;
  scene_files_read_ = true;
  const std::string where = (root_ / "scenes" / "index.json").string();
  auto index = ReadJson(root_ / "scenes" / "index.json", where);
  // The order matters: operator[] on const JSON requires an object that has the key.
  if (!index->is_object() || !index->contains("scenes") || !(*index)["scenes"].is_array())
    throw SceneError(where + ": /scenes: expected an array of scene names");
  const auto& list = (*index)["scenes"];
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!list[i].is_string())
      throw SceneError(where + ": /scenes/" + std::to_string(i) + ": expected a scene name");
    scene_files_.push_back(list[i].get<std::string>());
  }
  return scene_files_;
}

// In-memory scenes can leave gaps: three listed files plus a scene added at index 7 give 8, and
// Scene(5) then throws.
int AssetLibrary::SceneCount() const {
  int count = static_cast<int>(SceneFiles().size());
  for (const auto& [i, s] : scenes_) count = std::max(count, i + 1);
  return count;
}

SceneSource AssetLibrary::Scene(int index) const {
  if (auto it = scenes_.find(index); it != scenes_.end()) return it->second;
  const auto files = SceneFiles();
  if (index < 0 || index >= static_cast<int>(files.size()))
    throw SceneError("no scene with build index " + std::to_string(index) + " (" +
                     std::to_string(files.size()) + " scenes listed in " +
                     (root_ / "scenes" / "index.json").string() + ")");
  const std::filesystem::path file = root_ / "scenes" / (files[index] + ".json");
  return {file.string(), ReadJson(file, file.string())};
}

Template AssetLibrary::GetTemplate(const std::string& name) const {
  if (auto it = templates_.find(name); it != templates_.end()) return it->second;
  // The name becomes part of a path, so separators and dot names are refused to keep the lookup
  // inside the templates folder.
  const bool safe_name = !name.empty() && name.find('/') == std::string::npos &&
                         name.find('\\') == std::string::npos && name != "." && name != "..";
  if (!safe_name || root_.empty()) throw SceneError("no template named '" + name + "'");
  const std::filesystem::path file = root_ / "templates" / (name + ".json");
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) throw SceneError("no template file " + file.string());
  Template t(name, file.string(), ReadJson(file, file.string()));
  // Reached only after a successful read, so a template that failed to load is tried again on the
  // next call.
  templates_[name] = t;
  return t;
}

std::vector<std::string> AssetLibrary::TemplateNames() const {
  std::vector<std::string> names;
  for (const auto& [n, t] : templates_) names.push_back(n);
  std::error_code ec;
  if (!root_.empty()) {
    // With ec, a missing folder yields an end iterator and the loop does not run.
    for (const auto& e : std::filesystem::directory_iterator(root_ / "templates", ec)) {
      if (e.path().extension() == ".json") {
        const std::string n = e.path().stem().string();
        // templates_ also holds templates already loaded from disk, so the folder can repeat a
        // name.
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
      }
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace hd
