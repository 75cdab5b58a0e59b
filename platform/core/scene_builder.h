#pragma once
// Builds objects from scene and template JSON through the type registry. Objects come out
// with their hooks off; the engine makes them live once the whole file has been read, so a
// broken file never half-runs. References by object path are resolved after every object of
// the file exists: from the scene's root objects in a scene, from the template's own root in
// a template.
//
// Object: {"name", "tag", "active", "position", "rotation" (Euler degrees), "scale",
//          "components": [{"type": T, "enabled": b, field: value...}], "children": [...]}
// Copy of a template: {"template": NAME, and any of the keys above as overrides; a listed
//          component sets fields on the copy's first component of that type, or is added;
//          each type at most once}.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/reflect.h"

namespace hd {

// What building asks of the owner of the objects. The engine implements it privately: only
// a loader makes objects whose hooks stay off until the whole file has been read.
class BuildHost {
 public:
  virtual AssetLibrary& BuildAssets() = 0;
  // A new object at the scene root, owned by the host, with its hooks off.
  virtual GameObject* NewInertObject(std::string name) = 0;
  // Removes an object the build made, at the host's next removal.
  virtual void DiscardInert(GameObject& object) = 0;
  virtual void* BuildService(std::type_index type) = 0;

 protected:
  ~BuildHost() = default;
};

class SceneBuilder : public LoadContext {
 public:
  SceneBuilder(BuildHost& host, std::string where);

  std::vector<GameObject*> BuildScene(const nlohmann::json& scene);
  GameObject* BuildTemplate(const Template& tmpl, const std::string& json_path);

  const std::string& where() const override { return where_; }
  void DeferRef(std::string path, std::string json_path,
                std::function<std::string(GameObject*)> assign) override;
  Template FindTemplate(const std::string& name, const std::string& json_path) override;
  void* Service(std::type_index type) override;

 private:
  struct Fixup {
    std::string path;
    std::string json_path;
    std::function<std::string(GameObject*)> assign;
  };

  // The known keys of one object description (null: absent).
  struct ObjectKeys {
    const nlohmann::json *name = nullptr, *tag = nullptr, *active = nullptr;
    const nlohmann::json *position = nullptr, *rotation = nullptr, *scale = nullptr;
    const nlohmann::json *components = nullptr, *children = nullptr, *tmpl = nullptr;
    bool Take(const std::string& key, const nlohmann::json& value);  // false: unknown key
  };

  GameObject* BuildObject(const nlohmann::json& o, const std::string& jp, Transform* parent);
  GameObject* BuildCopy(const ObjectKeys& keys, const std::string& jp, Transform* parent);
  void ApplyObjectKeys(GameObject& go, const ObjectKeys& keys, const std::string& jp, bool is_copy);
  // Read a value, building its JSON path only when it is wrong.
  void ReadString(const nlohmann::json& v, std::string& out, const std::string& jp,
                  const char* key);
  void ReadVec3(const nlohmann::json& v, glm::vec3& out, const std::string& jp, const char* key);
  void ApplyComponent(GameObject& go, const nlohmann::json& c, const std::string& jp, bool is_copy);
  void Resolve(const std::vector<GameObject*>& roots);
  void DiscardBuilt();

  BuildHost& host_;
  std::string where_;
  std::vector<Fixup> fixups_;
  std::vector<GameObject*> built_;
  int depth_ = 0;
};

}  // namespace hd
