#include "game/bull_control.h"

namespace hd::game {

void BullControl::Describe(TypeBuilder<BullControl>& t) {
  t.Field("anim", &BullControl::anim)
      .Field("healthbar", &BullControl::healthbar)
      .Field("fighting_bar", &BullControl::fighting_bar)
      .Field("_speed_forward", &BullControl::_speed_forward)
      .Field("_bullPower", &BullControl::_bullPower)
      .Field("_fightingPower", &BullControl::_fightingPower)
      .Field("_hitcolor", &BullControl::_hitcolor);
}

void BullControl::OnCreate() {
  if (!inst) inst = this;
}

}  // namespace hd::game
