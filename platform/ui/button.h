#pragma once
// A button bound in scene data to an operation of a behaviour on a target object:
//   {"type": "Button", "target": "Managers/Game", "component": "GameManager",
//    "operation": "Btn", "argument": "Play", "interactable": true}
// A press while not interactable, or while hidden, does nothing.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/ui/ui_codecs.h"

namespace hd {

class Button : public Component {
 public:
  Ref<GameObject> target;
  std::string component;  // registered type name on the target
  std::string operation;
  OperationArg argument;
  bool interactable = true;
  std::string key;  // "Enter" or "Escape": the keyboard key that presses it while visible

  static void Describe(TypeBuilder<Button>& t);

  bool isInteractable() const { return interactable; }
  void SetInteractable(bool on) { interactable = on; }
  // Calls the bound operation; false when nothing was called.
  bool Press();
  // The pointer is held down on it (its pressed look).
  bool held() const { return held_; }
  void SetHeld(bool h) { held_ = h; }

 private:
  bool held_ = false;
};

// "Root/Child/Leaf" of an object, for messages and scripts.
std::string ObjectPath(const GameObject& o);

}  // namespace hd
