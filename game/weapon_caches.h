#pragma once
// The weapon caches (the cash shop). This declares its instance slot and the pictures of the
// items that the progress-bar unlock reads; the shop itself comes with the shops.
#include <vector>

#include "platform/component.h"
#include "platform/reflect.h"
#include "platform/ui/image.h"

namespace hd::game {

class WeaponCaches : public Behaviour {
 public:
  static inline Ref<WeaponCaches> inst;

  std::vector<Ref<Image>> unlockbtnImg;

  static void Describe(TypeBuilder<WeaponCaches>& t) {
    t.Field("unlockbtnImg", &WeaponCaches::unlockbtnImg);
  }
  void OnCreate() override {
    if (!inst) inst = this;
  }
};

}  // namespace hd::game
