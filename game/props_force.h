#pragma once
// A loose prop by the track: every touch of the bull shoves it down the track, and it is
// cleared away 3 s after the first one.
#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace hd::game {

class Propsforce : public Behaviour {
 public:
  static void Describe(TypeBuilder<Propsforce>&) {}
  void OnContactStart(const Contact& contact) override;

  static constexpr float kShove = 500.0f;
  static constexpr float kLinger = 3.0f;  // seconds before the prop is cleared
};

}  // namespace hd::game
