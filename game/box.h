#pragma once
// A box on the course. Its trigger volume sits on the box body; a hit costs the bull
// `_hurdlePower`, and the box is knocked down the track while the bull has more than 2 left,
// otherwise the run ends against it.
#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace hd::game {

class Box : public Behaviour {
 public:
  float _hurdlePower = 0.0f;

  static void Describe(TypeBuilder<Box>& t) { t.Field("_hurdlePower", &Box::_hurdlePower); }
  void OnTriggerEntry(Collider& other) override;

  static constexpr float kKeepGoing = 2.0f;  // power the bull needs left to knock it away
  static constexpr float kKnock = 1500.0f;
};

}  // namespace hd::game
