#pragma once
// A scene object: name, tag, active switch, transform and components. Objects are created and
// destroyed through the Engine, which owns them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/deferred_children.h"
#include "platform/core/transform.h"

namespace hd {

class Engine;

namespace detail {
// A cast's answer depends only on the component's dynamic type, so each target type keeps
// the last few dynamic types that are not it: scans over many objects (a scene holds
// thousands of the same few kinds) mostly end at a pointer comparison.
template <class T>
T* ComponentCast(Component* c) {
  const std::type_info* dynamic = &typeid(*c);
  constexpr unsigned kRemembered = 8;
  if constexpr (std::is_base_of_v<Component, T>) {
    if (dynamic == &typeid(T)) return static_cast<T*>(c);
    // A type once seen to be a T always is; the cast is then the static one.
    thread_local const std::type_info* hits[kRemembered] = {};
    thread_local unsigned next_hit = 0;
    for (const std::type_info* h : hits) {
      if (h == dynamic) return static_cast<T*>(c);
    }
    thread_local const std::type_info* misses[kRemembered] = {};
    thread_local unsigned next_miss = 0;
    for (const std::type_info* m : misses) {
      if (m == dynamic) return nullptr;
    }
    T* t = dynamic_cast<T*>(c);
    if (t) {
      hits[next_hit++ % kRemembered] = dynamic;
    } else {
      misses[next_miss++ % kRemembered] = dynamic;
    }
    return t;
  } else {
    return dynamic_cast<T*>(c);
  }
}
}  // namespace detail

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
  bool activeInHierarchy() const { return active_in_hierarchy_; }
  // Activating an inactive subtree creates the behaviours there that were never created
  // (creation, then activation, with the first-frame step queued); deactivating sends
  // OnDeactivate.
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  template <class T>
  T* AddComponent() {
    auto c = std::make_unique<T>();
    detail::MarkHooks(*c);
    return static_cast<T*>(AddComponent(std::move(c)));
  }
  Component* AddComponent(std::unique_ptr<Component> component);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = detail::ComponentCast<T>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (auto* t = detail::ComponentCast<T>(c.get())) out.push_back(t);
    }
    return out;
  }
  // Depth first, this object first; inactive objects only with include_inactive.
  template <class T>
  T* GetComponentInChildren(bool include_inactive = false) const {
    if (!include_inactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    if (hasWaitingChildren()) const_cast<GameObject*>(this)->BuildWaitingChildren();
    for (Transform* c : transform_.children()) {
      if (auto* t = c->gameObject().template GetComponentInChildren<T>(include_inactive)) return t;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Creation number: the engine's objects are listed in this order.
  std::uint64_t seq() const { return seq_; }
  bool keptAcrossLoads() const { return kept_across_loads_; }
  bool destroyPending() const { return destroy_pending_; }

  // Changes whenever any object's activity, parent or set of components, or any component's
  // switch, may have changed, and when an object is marked for removal: lookups that depend
  // only on those can be kept until it does.
  static std::uint64_t structureVersion() { return structure_version_; }
  // The BehaviourHook bits declared by the behaviours on this object (switched off or not),
  // kept until the structure changes: events with no hook to go to are passed over.
  std::uint8_t behaviourHooks() const;
  static void StructureChanged() { ++structure_version_; }

  // Children of a switched-off object may wait as descriptions (deferred_children.h): they
  // are built when it is switched on, or by the lookups (Transform::Find, GetChild).
  bool hasWaitingChildren() const { return waiting_ && waiting_->waiting > 0; }
  void BuildWaitingChildren();
  // The first child named `name`, built now when it was waiting; null when there is none.
  Transform* ChildNamed(std::string_view name);

  // Engine plumbing: called by Transform::SetParent and SetActive.
  void HierarchyActivityMayHaveChanged(bool was_active);

 private:
  friend class Engine;
  friend class SceneBuilder;
  void RunActivation();    // walks the subtree, activating what has become active
  void RunDeactivation();  // walks the subtree, deactivating what was active
  // Sets the switch with no hooks (loaders), keeping the subtree's activity up to date.
  void SetActiveSelfQuietly(bool active);
  void RefreshActivity();  // recomputes activeInHierarchy here and below

  // What scans over every object read (switches, components) comes first, so that an object
  // passed over costs one cache line.
  Engine* engine_;
  bool active_self_ = true;
  // activeInHierarchy is asked of thousands of objects a frame while switches change rarely,
  // so it is stored, and a switch or a re-parenting updates the subtree below.
  bool active_in_hierarchy_ = true;
  bool kept_across_loads_ = false;
  bool destroy_pending_ = false;
  bool hooks_live_ = false;  // false while a loader is still filling the object in
  std::vector<std::unique_ptr<Component>> components_;
  std::uint64_t seq_ = 0;  // creation order, which is the engine's list order
  std::unique_ptr<DeferredChildren> waiting_;
  mutable std::uint64_t hooks_version_ = 0;  // structure version behaviour_hooks_ is from
  mutable std::uint8_t behaviour_hooks_ = 0;
  std::string name_;
  std::string tag_ = "Untagged";
  static inline std::uint64_t structure_version_ = 1;
  Transform transform_;
};

}  // namespace hd
