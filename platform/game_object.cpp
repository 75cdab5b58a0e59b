/*
 * Works out whether an object is effectively on, which takes its own flag and those of all its
 * ancestors, and turns changes of that state into component activations and deactivations by the
 * engine. SetActive and re-parenting note the state before the change and hand it to
 * HierarchyActivityMayHaveChanged, which walks the subtree only if the outcome differs.
 */
#include "platform/game_object.h"

#include "platform/engine.h"
#include "platform/reflect.h"

namespace hd {

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  // The cached answer holds only until activity_epoch_ moves, so a change to a flag or parent link
  // must be followed by ActivityChanged.
  if (active_cache_epoch_ == activity_epoch_) return active_cache_;
  bool active = true;
  for (const Transform* t = &transform_; t && active; t = t->parent()) {
    active = t->gameObject().active_self_;
  }
  active_cache_ = active;
  active_cache_epoch_ = activity_epoch_;
  return active;
}

void GameObject::ActivityChanged() { ++activity_epoch_; }

void GameObject::SetActive(bool active) {
  if (active == active_self_) return;
  const bool was = activeInHierarchy();
  active_self_ = active;
  ActivityChanged();
  HierarchyActivityMayHaveChanged(was);
}

void GameObject::HierarchyActivityMayHaveChanged(bool was_active) {
  ActivityChanged();
  const bool now = activeInHierarchy();
  // Switching on an object under a switched-off parent stops here: it was off and still is.
  if (now == was_active || !hooks_live_) return;
  if (now) {
    RunActivation();
  } else {
    RunDeactivation();
  }
}

void GameObject::RunActivation() {
  if (!activeInHierarchy() || !hooks_live_) return;
  // Index loops: a hook may add components or children while we walk.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    engine_->ActivateComponent(*components_[i]);
    if (!activeInHierarchy()) return;  // a hook switched us off again
  }
  for (std::size_t i = 0; i < transform_.children().size(); ++i) {
    GameObject& child = transform_.children()[i]->gameObject();
    // A child with its own flag off is skipped with its subtree. If a hook switches this object
    // off mid-loop, each remaining child returns at its own first check.
    if (child.active_self_) child.RunActivation();
  }
}

void GameObject::RunDeactivation() {
  for (std::size_t i = 0; i < components_.size(); ++i) {
    engine_->DeactivateComponent(*components_[i]);
  }
  for (std::size_t i = 0; i < transform_.children().size(); ++i) {
    GameObject& child = transform_.children()[i]->gameObject();
    if (child.active_self_) child.RunDeactivation();
  }
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->owner_ = this;
  if (!c->type_) c->type_ = TypeRegistry::Global().Find(std::type_index(typeid(*c)));
  components_.push_back(std::move(component));
  engine_->ComponentAdded(*c);
  c->OnAttached();
  if (hooks_live_ && activeInHierarchy()) engine_->ActivateComponent(*c);
  return c;
}

}  // namespace hd
