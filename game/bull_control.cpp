#include "game/bull_control.h"

#include "platform/game_object.h"
#include "platform/render/outline.h"

namespace hd::game {

void BullControl::Describe(TypeBuilder<BullControl>& t) {
  t.Field("anim", &BullControl::anim)
      .Field("_horns", &BullControl::_horns)
      .Field("_sliderPos", &BullControl::_sliderPos)
      .Field("_speed_leftright", &BullControl::_speed_leftright)
      .Field("bullmesh", &BullControl::bullmesh)
      .Field("bull_mat", &BullControl::bull_mat)
      .Field("_pickcolor", &BullControl::_pickcolor)
      .Field("hitparticle", &BullControl::hitparticle)
      .Field("healthbar", &BullControl::healthbar)
      .Field("fighting_bar", &BullControl::fighting_bar)
      .Field("_speed_forward", &BullControl::_speed_forward)
      .Field("_bullPower", &BullControl::_bullPower)
      .Field("_fightingPower", &BullControl::_fightingPower)
      .Field("_hitcolor", &BullControl::_hitcolor);
}

void BullControl::HornFlash(const glm::vec4& c) {
  Transform* first = _horns ? _horns->transform().GetChild(0) : nullptr;
  Outline* outline = first ? first->gameObject().GetComponent<Outline>() : nullptr;
  if (!outline) return;
  outline->SetEnabled(true);
  outline->SetColor(c);
}

void BullControl::OnCreate() {
  if (!inst) inst = this;
}

}  // namespace hd::game
