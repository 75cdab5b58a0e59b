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
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/deferred_children.h"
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
  // Whether the children of an object described as switched off may wait as descriptions
  // until it is first switched on (or one of them is looked up).
  virtual bool DefersSwitchedOff() const { return false; }
  // Sets aside `count` object numbers and as many component numbers (creation order) for a
  // subtree built later; returns the first of each.
  virtual std::pair<std::uint64_t, std::uint64_t> ReserveNumbers(std::uint64_t count) = 0;
  // SceneBuilder::UpperBoundOfObjects of `data` (inside `file`); a host may remember it.
  virtual std::uint64_t BoundOfObjects(const nlohmann::json& data,
                                       const std::shared_ptr<const nlohmann::json>& file,
                                       int depth);

 protected:
  ~BuildHost() = default;
};

class SceneBuilder : public LoadContext {
 public:
  // `source` keeps the data alive for children that wait; without it nothing waits.
  SceneBuilder(BuildHost& host, std::string where,
               std::shared_ptr<const nlohmann::json> source = nullptr);

  std::vector<GameObject*> BuildScene(const nlohmann::json& scene);
  GameObject* BuildTemplate(const Template& tmpl, const std::string& json_path);
  // Builds the waiting child `index` of `parent` at its place in the child list, with the
  // numbers it set aside (the host's counters must point at them). Returns the object made,
  // with its hooks off.
  static GameObject* BuildWaiting(BuildHost& host, GameObject& parent, std::size_t index);
  // Objects plus components a description can make at most (its JSON objects, templates
  // counted in), so that numbers set aside for it always suffice.
  static std::uint64_t UpperBoundOfObjects(AssetLibrary& assets, const nlohmann::json& data,
                                           int depth = 0);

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
  void ResolveFrom(const DeferredFile& file);
  void ResolveAmong(const std::vector<std::pair<GameObject*, const std::string*>>& roots);
  void DiscardBuilt();
  // Keeps the children of a switched-off object as descriptions (see BuildHost).
  void DeferChildren(GameObject& go, const nlohmann::json& children, const std::string& jp);
  DeferredFile& File();

  BuildHost& host_;
  std::string where_;
  std::vector<Fixup> fixups_;
  std::vector<GameObject*> built_;
  int depth_ = 0;
  std::shared_ptr<const nlohmann::json> source_;
  std::shared_ptr<DeferredFile> file_;  // made at the first deferral
};

}  // namespace hd
