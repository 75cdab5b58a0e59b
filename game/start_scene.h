#pragma once
// The boot scene's behaviour: writes the profile defaults that are missing, then hands over to
// the scene that follows the boot scene in the build order.
#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace hd::game {

class StartScene : public Behaviour {
 public:
  static void Describe(TypeBuilder<StartScene>&) {}
  void OnCreate() override;
  void OnFirstFrame() override;
};

}  // namespace hd::game
