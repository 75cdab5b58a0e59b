#pragma once
// A scene object: name, tag, active switch, transform and components. Objects are created and
// destroyed through the Engine, which owns them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/transform.h"

namespace hd {

class Engine;

class GameObject : public Object {
 public:
  GameObject(Engine& engine, std::string name);
  ~GameObject() override;

  Engine& engine() const { return *engine_; }
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return active_self_; }
  bool activeInHierarchy() const;
  // Activating an inactive subtree creates the behaviours there that were never created
  // (creation, then activation, with the first-frame step queued); deactivating sends
  // OnDeactivate.
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(std::make_unique<T>()));
  }
  Component* AddComponent(std::unique_ptr<Component> component);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }
  // Depth first, this object first; inactive objects only with include_inactive.
  template <class T>
  T* GetComponentInChildren(bool include_inactive = false) const {
    if (!include_inactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* c : transform_.children()) {
      if (auto* t = c->gameObject().template GetComponentInChildren<T>(include_inactive)) return t;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  bool keptAcrossLoads() const { return kept_across_loads_; }
  bool destroyPending() const { return destroy_pending_; }

  // Every cached activeInHierarchy answer is stale from now on (a switch or a re-parenting).
  static void ActivityChanged();

  // Engine plumbing: called by Transform::SetParent and SetActive.
  void HierarchyActivityMayHaveChanged(bool was_active);

 private:
  friend class Engine;
  friend class SceneBuilder;
  void RunActivation();    // walks the subtree, activating what has become active
  void RunDeactivation();  // walks the subtree, deactivating what was active

  Engine* engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool active_self_ = true;
  // activeInHierarchy is asked for every collider and behaviour each step while switches
  // change rarely, so answers are kept until any switch or parent changes anywhere.
  static inline std::uint64_t activity_epoch_ = 1;
  mutable std::uint64_t active_cache_epoch_ = 0;
  mutable bool active_cache_ = false;
  bool kept_across_loads_ = false;
  bool destroy_pending_ = false;
  bool hooks_live_ = false;  // false while a loader is still filling the object in
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace hd
