/*
 * Forwards component calls to the owner's engine and its scheduler, and turns a change of the
 * enabled flag into activation or deactivation.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace hd {

Component::~Component() = default;

Transform& Component::transform() const {
  return owner_->transform();
}
Engine& Component::engine() const {
  return owner_->engine();
}

// Before the component has an owner there is no engine to tell, so the call does nothing.
void Component::NotifyChanged() {
  if (owner_) engine().ComponentChanged(*this);
}

void Component::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  GameObject::StructureChanged();
  OnEnabledChanged();
  // Systems may hear of one switch twice, since ActivateComponent and DeactivateComponent report
  // it too.
  if (owner_) engine().ActivityChanged(*this);
}

void Behaviour::OnEnabledChanged() {
  // On an inactive object only the flag changes; no activation hook is due yet.
  if (!gameObject().activeInHierarchy()) return;
  if (enabled()) {
    engine().ActivateComponent(*this);
  } else {
    engine().DeactivateComponent(*this);
  }
}

void Behaviour::StartSequence(Sequence sequence) {
  engine().scheduler().StartSequence(*this, std::move(sequence));
}
void Behaviour::StopAllSequences() {
  engine().scheduler().StopSequences(*this);
}
void Behaviour::Schedule(std::string_view operation, float delay) {
  engine().scheduler().Schedule(*this, operation, delay);
}
void Behaviour::CancelScheduled(std::string_view operation) {
  engine().scheduler().CancelScheduled(*this, operation);
}
bool Behaviour::IsScheduled(std::string_view operation) const {
  return engine().scheduler().IsScheduled(*this, operation);
}

}  // namespace hd
