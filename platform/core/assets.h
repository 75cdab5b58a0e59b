#pragma once
// Where scenes and object templates come from: files under an assets folder
// (scenes/index.json lists the scene files by build index; templates/NAME.json), or
// in-memory additions that tests use.
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/template.h"

namespace hd {

// A scene or template that cannot be used: the message names the file, the JSON path and
// what was expected.
struct SceneError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct SceneSource {
  std::string where;  // file name for messages
  std::shared_ptr<const nlohmann::json> data;
};

class AssetLibrary {
 public:
  AssetLibrary() = default;  // in-memory only
  explicit AssetLibrary(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const { return root_; }
  // The default assets folder: the installed one beside the running binary
  // (BIN/../share/horndash/assets), else the source tree's for a build tree, else the one
  // under the configured install prefix.
  static std::filesystem::path DefaultRoot();

  void AddScene(int index, nlohmann::json scene, std::string where);
  void AddTemplate(const std::string& name, nlohmann::json object, std::string where = {});

  int SceneCount() const;
  SceneSource Scene(int index) const;                   // throws SceneError
  Template GetTemplate(const std::string& name) const;  // throws SceneError
  std::vector<std::string> TemplateNames() const;

  // Rejects JSON nested deeper than any scene needs (the loader and the JSON library's copies
  // recurse per level, so a hostile file would otherwise overflow the stack).
  static void CheckNesting(const nlohmann::json& data, const std::string& where);
  // Reads and parses a JSON file; a missing file, a syntax error or too deep nesting is a
  // SceneError naming it.
  static std::shared_ptr<const nlohmann::json> ReadJson(const std::filesystem::path& file,
                                                        const std::string& where);

 private:
  std::vector<std::string> SceneFiles() const;

  std::filesystem::path root_;
  std::map<int, SceneSource> scenes_;
  mutable std::map<std::string, Template> templates_;
  mutable std::vector<std::string> scene_files_;
  mutable bool scene_files_read_ = false;
};

}  // namespace hd
