/*
 * Turns a button press into a call on some component of a target object. Press resolves the
 * target, the component's type name and the operation name afresh on every press, then passes the
 * stored argument along. A button that is switched off returns false silently, while a failed
 * lookup also logs a warning that names the button through ObjectPath.
 */
#include "platform/ui/button.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"

namespace hd {

void Button::Describe(TypeBuilder<Button>& t) {
  t.Field("target", &Button::target)
      .Field("component", &Button::component)
      .Field("operation", &Button::operation)
      .Field("argument", &Button::argument)
      .Field("interactable", &Button::interactable)
      .Field("key", &Button::key);
}

std::string ObjectPath(const GameObject& o) {
  std::string path = o.name();
  for (const Transform* p = o.transform().parent(); p; p = p->parent()) {
    path = p->gameObject().name() + "/" + path;
  }
  return path;
}

bool Button::Press() {
  if (!interactable || !isActiveAndEnabled()) return false;
  const std::string who = "button '" + ObjectPath(gameObject()) + "'";
  GameObject* t = target.Get();
  if (!t) {
    LogWarning(who + ": no target object; the press does nothing");
    return false;
  }
  const TypeInfo* info = TypeRegistry::Global().Find(component);
  if (!info) {
    LogWarning(who + ": unknown component type '" + component + "'");
    return false;
  }
  const OperationInfo* op = info->FindOperation(operation);
  if (!op) {
    LogWarning(who + ": " + component + " has no operation '" + operation + "'");
    return false;
  }
  // The first component that matches decides. If it is switched off the press ends there, and a
  // second one of the same type is not tried.
  for (const auto& owned : t->components()) {
    Component* c = owned.get();
    if (c->type() != info && std::type_index(typeid(*c)) != info->type) continue;
    if (!c->isActiveAndEnabled()) return false;  // a switched-off behaviour takes no presses
    op->call(*c, argument);
    return true;
  }
  LogWarning(who + ": target '" + ObjectPath(*t) + "' has no " + component + " component");
  return false;
}

}  // namespace hd
