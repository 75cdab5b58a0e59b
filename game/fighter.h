#pragma once
// The final fighter. This holds its instance slot and the fields other behaviours reach; the
// fight itself comes with the fight behaviour.
#include "platform/animator.h"
#include "platform/component.h"
#include "platform/reflect.h"
#include "platform/transform.h"
#include "platform/ui/image.h"

namespace hd::game {

class Fighter : public Behaviour {
 public:
  static inline Ref<Fighter> inst;
  Ref<Animator> anim;
  Ref<Transform> targetpos;
  Ref<Image> _Hslider;
  float manpower = 0.0f;

  static void Describe(TypeBuilder<Fighter>& t) {
    t.Field("anim", &Fighter::anim)
        .Field("targetpos", &Fighter::targetpos)
        .Field("_Hslider", &Fighter::_Hslider)
        .Field("manpower", &Fighter::manpower);
  }
  void OnCreate() override {
    if (!inst) inst = this;
  }
};

}  // namespace hd::game
