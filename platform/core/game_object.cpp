/*
 * Keeps each object's stored activity in step with its own switch and its parent, and turns
 * changes into activation and deactivation walks over the subtree. A change first updates the
 * stored values all the way down, then runs the hooks through the engine if the object is live.
 * Children waiting as descriptions are built through the engine when the object is switched on or
 * one is looked up by name.
 */
#include "platform/core/game_object.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace hd {

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::RefreshActivity() {
  const Transform* p = transform_.parent();
  // Uses the parent's stored value, so the value here must be written before the children are
  // visited.
  const bool now = active_self_ && (!p || p->gameObject().active_in_hierarchy_);
  if (now == active_in_hierarchy_) return;  // the subtree below already agrees with us
  active_in_hierarchy_ = now;
  StructureChanged();
  for (Transform* c : transform_.children()) c->gameObject().RefreshActivity();
}

void GameObject::SetActiveSelfQuietly(bool active) {
  active_self_ = active;
  RefreshActivity();
}

void GameObject::SetActive(bool active) {
  if (active == active_self_) return;
  // Built while this object is still off, so the new children run no activation yet; if the object
  // then comes on, the walk from HierarchyActivityMayHaveChanged reaches them in child order.
  if (active && hasWaitingChildren()) BuildWaitingChildren();
  const bool was = activeInHierarchy();
  active_self_ = active;
  HierarchyActivityMayHaveChanged(was);
}

void GameObject::HierarchyActivityMayHaveChanged(bool was_active) {
  StructureChanged();  // also a re-parenting that changed no activity
  RefreshActivity();
  const bool now = activeInHierarchy();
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
    if (child.active_self_) child.RunActivation();
  }
}

// Does not test activeInHierarchy: after a switch it is already false, while DestroyPending calls
// this with it still true.
void GameObject::RunDeactivation() {
  for (std::size_t i = 0; i < components_.size(); ++i) {
    engine_->DeactivateComponent(*components_[i]);
  }
  for (std::size_t i = 0; i < transform_.children().size(); ++i) {
    GameObject& child = transform_.children()[i]->gameObject();
    if (child.active_self_) child.RunDeactivation();
  }
}

void GameObject::BuildWaitingChildren() {
  for (std::size_t i = 0; waiting_ && i < waiting_->children.size(); ++i) {
    if (!waiting_->children[i].done) engine_->BuildWaitingChild(*this, i);
  }
}

Transform* GameObject::ChildNamed(std::string_view name) {
  if (waiting_) {
    // The description order is the child order, built or not.
    for (std::size_t i = 0; i < waiting_->children.size(); ++i) {
      DeferredChild& c = waiting_->children[i];
      if (!c.done) {
        if (c.name != name) continue;
        GameObject* built = engine_->BuildWaitingChild(*this, i);
        if (built) return &built->transform();
        continue;
      }
      // A built child may since have been removed, renamed or moved to another parent, so all
      // three are checked.
      GameObject* b = c.built.Get();
      if (b && b->name() == name && b->transform().parent() == &transform_) return &b->transform();
    }
  }
  for (Transform* c : transform_.children()) {
    if (c->gameObject().name() == name) return c;
  }
  return nullptr;
}

std::uint8_t GameObject::behaviourHooks() const {
  if (hooks_version_ != structure_version_) {
    std::uint8_t m = 0;
    for (const auto& c : components_) {
      if (const auto* b = detail::ComponentCast<Behaviour>(c.get())) m |= b->hooks();
    }
    behaviour_hooks_ = m;
    // hooks_version_ starts at 0 and the shared version at 1, so the first call computes the bits.
    hooks_version_ = structure_version_;
  }
  return behaviour_hooks_;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->owner_ = this;
  // Points at the stored flag itself, so it follows later switches with no update. Owner and
  // pointer are set before ComponentAdded and OnAttached run, and activation comes last.
  c->owner_active_ = &active_in_hierarchy_;
  StructureChanged();
  if (!c->type_) c->type_ = TypeRegistry::Global().Find(std::type_index(typeid(*c)));
  components_.push_back(std::move(component));
  engine_->ComponentAdded(*c);
  c->OnAttached();
  if (hooks_live_ && activeInHierarchy()) engine_->ActivateComponent(*c);
  return c;
}

}  // namespace hd
