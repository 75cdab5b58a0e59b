#pragma once
// Clears a short-lived effect object away 5 s after it first becomes active.
#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace hd::game {

class Destroy_particle : public Behaviour {
 public:
  static void Describe(TypeBuilder<Destroy_particle>&) {}
  void OnFirstFrame() override;

  static constexpr float kLifetime = 5.0f;
};

}  // namespace hd::game
