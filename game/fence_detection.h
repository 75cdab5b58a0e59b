#pragma once
// A fence on the course: a trigger volume whose first child is the broken fence, kept hidden.
// A hit costs the bull `_hurdlePower`; with more than 5 left the fence breaks, otherwise the
// run ends against it.
#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace hd::game {

class Fencedetection : public Behaviour {
 public:
  float _hurdlePower = 0.0f;

  static void Describe(TypeBuilder<Fencedetection>& t) {
    t.Field("_hurdlePower", &Fencedetection::_hurdlePower);
  }
  void OnTriggerEntry(Collider& other) override;

  static constexpr float kKeepGoing = 5.0f;
};

}  // namespace hd::game
