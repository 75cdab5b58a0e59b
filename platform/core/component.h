#pragma once
// Components live on game objects. Behaviours are the components the engine calls at fixed
// moments: creation, activation, before the first frame, each frame, each physics step,
// trigger entry, contact start, contact stay, debug draw, deactivation and destruction.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/object.h"
#include "platform/time/sequence.h"

namespace hd {

class GameObject;
class Transform;
class Engine;
class Collider;
struct Contact;
class DebugDraw;
struct TypeInfo;

class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Engine& engine() const;
  const TypeInfo* type() const { return type_; }
  // Creation order among the engine's components (0 before the engine has seen it).
  std::uint64_t creationOrder() const { return order_; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const { return enabled_ && owner_active_ && *owner_active_; }

 protected:
  // Called once the component sits on its object (the engine is reachable from here on).
  virtual void OnAttached() {}
  virtual void OnEnabledChanged() {}
  // For setters of fields that systems keep copies of: tells them to look again.
  void NotifyChanged();

 private:
  friend class GameObject;
  friend class Engine;
  friend class TypeRegistry;
  friend class SceneBuilder;
  GameObject* owner_ = nullptr;
  // The owner's activeInHierarchy, read here so that the check needs no call (it is asked of
  // every collider and behaviour each step).
  const bool* owner_active_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  std::uint64_t order_ = 0;  // creation order, which is the order the engine calls hooks in
};

// The per-step and per-event hooks a behaviour type declares. The engine and the physics world
// call a hook only on behaviours whose type declares it; one built without its type known
// (see detail::MarkHooks) counts as declaring them all.
enum BehaviourHook : std::uint8_t {
  kHookPhysicsStep = 1,
  kHookFrame = 2,
  kHookTriggerEntry = 4,
  kHookContactStart = 8,
  kHookContactStay = 16,
  kHookAll = 0xff,
};

class Behaviour : public Component {
 public:
  virtual void OnCreate() {}
  virtual void OnActivate() {}
  virtual void OnFirstFrame() {}
  virtual void OnFrame(float /*dt*/) {}
  virtual void OnPhysicsStep(float /*dt*/) {}
  virtual void OnTriggerEntry(Collider& /*other*/) {}
  virtual void OnContactStart(const Contact& /*contact*/) {}
  virtual void OnContactStay(const Contact& /*contact*/) {}
  virtual void OnDebugDraw(DebugDraw& /*draw*/) {}
  virtual void OnDeactivate() {}
  virtual void OnDestroyed() {}

  // Runs the sequence's body up to its first wait now; the engine resumes it later.
  void StartSequence(Sequence sequence);
  void StopAllSequences();
  // Calls this behaviour's registered operation `operation` after `delay` seconds.
  void Schedule(std::string_view operation, float delay);
  // Cancels every pending call of `operation` on this behaviour.
  void CancelScheduled(std::string_view operation);
  bool IsScheduled(std::string_view operation) const;

  bool created() const { return created_; }
  bool started() const { return started_; }
  // BehaviourHook bits of the hooks this behaviour's type declares.
  std::uint8_t hooks() const { return hooks_; }
  bool Handles(BehaviourHook hook) const { return (hooks_ & hook) != 0; }

 protected:
  void OnEnabledChanged() override;

 private:
  friend class Engine;
  friend class GameObject;
  bool created_ = false;
  bool started_ = false;
  bool start_queued_ = false;
  bool activated_ = false;  // OnActivate sent and not yet matched by OnDeactivate
  std::uint8_t hooks_ = kHookAll;

  friend struct BehaviourHooksAccess;
};

// Sets what hooks a behaviour of type T declares (a no-op for other components). A hook
// counts as declared when T or any class between it and Behaviour declares it.
struct BehaviourHooksAccess {
  template <class T>
  static constexpr std::uint8_t Declared() {
    std::uint8_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Behaviour::*)(float)>)
      m |= kHookPhysicsStep;
    if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Behaviour::*)(float)>)
      m |= kHookFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerEntry), void (Behaviour::*)(Collider&)>)
      m |= kHookTriggerEntry;
    if constexpr (!std::is_same_v<decltype(&T::OnContactStart),
                                  void (Behaviour::*)(const Contact&)>)
      m |= kHookContactStart;
    if constexpr (!std::is_same_v<decltype(&T::OnContactStay), void (Behaviour::*)(const Contact&)>)
      m |= kHookContactStay;
    return m;
  }
  template <class T>
  static void Mark(T& component) {
    if constexpr (std::is_base_of_v<Behaviour, T>) {
      static_cast<Behaviour&>(component).hooks_ = Declared<T>();
    }
  }
};

namespace detail {
template <class T>
void MarkHooks(T& component) {
  BehaviourHooksAccess::Mark(component);
}
}  // namespace detail

}  // namespace hd
