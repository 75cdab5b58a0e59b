#pragma once
// The final fighter. This holds its instance slot and the fields other behaviours reach; the
// fight itself comes with the fight behaviour.
#include "platform/component.h"
#include "platform/reflect.h"

namespace hd::game {

class Fighter : public Behaviour {
 public:
  static inline Ref<Fighter> inst;
  float manpower = 0.0f;

  static void Describe(TypeBuilder<Fighter>& t) { t.Field("manpower", &Fighter::manpower); }
  void OnCreate() override {
    if (!inst) inst = this;
  }
};

}  // namespace hd::game
