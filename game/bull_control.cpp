/*
 * Moves the bull in physics steps and refreshes its bars and horns from the current power.
 * OnCreate fills in missing profile values before OnFirstFrame reads them for the first bar fill.
 * From then on flags choose the movement: _startlevel drives the forward run with slider steering,
 * and checkfinish drives the walk to midpoint. The trigger handlers set the finish flags, the
 * speed and the midpoint that the steps act on.
 */
#include "game/bull_control.h"

#include <algorithm>
#include <string>

#include "game/game_manager.h"
#include "game/level_manager.h"
#include "game/move_math.h"
#include "game/skin_table.h"
#include "game/ui_helpers.h"
#include "game/vocab.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/profile/profile_store.h"
#include "platform/render/outline.h"

namespace hd::game {

void BullControl::Describe(TypeBuilder<BullControl>& t) {
  t.Field("anim", &BullControl::anim)
      .Field("_horns", &BullControl::_horns)
      .Field("_sliderPos", &BullControl::_sliderPos)
      .Field("_speed_leftright", &BullControl::_speed_leftright)
      .Field("bullmesh", &BullControl::bullmesh)
      .Field("coat", &BullControl::coat)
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

void BullControl::Dress() {
  const SkinTable* table = SkinTable::inst.Get();
  Material* m = table ? table->MaterialOf(engine().profile().GetInt(key::Item)) : nullptr;
  if (!m) return;
  if (bullmesh) bullmesh->SetMaterial(m);
  for (const Ref<MeshRenderer>& part : coat)
    if (part) part->SetMaterial(m);
}

Animator* BullControl::Anim() {
  BullControl* bull = inst.Get();
  return bull ? bull->anim.Get() : nullptr;
}

void BullControl::OnCreate() {
  if (!inst) inst = this;
  ProfileStore& p = engine().profile();
  // Defaults go in just where the key is missing, so saved values survive.
  if (!p.HasKey(key::Power)) p.SetFloat(key::Power, 5.0f);
  if (!p.HasKey(key::TotalPower)) p.SetFloat(key::TotalPower, 100.0f);
}

void BullControl::ShowCash() {
  if (GameManager* gm = GameManager::Inst.Get())
    ui::SetLabel(gm->collectcashtxt, std::to_string(collectcash));
}

void BullControl::OnFirstFrame() {
  ProfileStore& p = engine().profile();
  if (_horns) _horns->transform().SetLocalScale(glm::vec3(1.0f));

  Dress();

  const float total = p.GetFloat(key::TotalPower);
  // This first fill is relative to the profile's total, while the physics steps use kBarPower:
  // power 35 of a total of 100 shows 0.35 here and 0.5 afterwards.
  if (healthbar && total != 0.0f) healthbar->SetFillAmount(_bullPower / total);

  // The level manager has chosen the level by now: it comes before the bull in the scene.
  const Level* level = LevelManager::inst ? LevelManager::inst->current() : nullptr;
  // Without a level or finish point dis stays 0, which makes the physics step skip the progress
  // bar instead of dividing by zero.
  if (level && level->finishpoint)
    dis = glm::length(level->finishpoint->position() - transform().position());
  ShowCash();
}

void BullControl::OnPhysicsStep(float dt) {
  if (healthbar) healthbar->SetFillAmount(_bullPower / kBarPower);
  // Power 28 gives a scale of 28 / 70 + 0.6 = 1.0, and power 0 still leaves the horns at 0.6.
  if (_horns) _horns->transform().SetLocalScale(glm::vec3(_bullPower / kBarPower + kHornBase));
  if (GameManager* gm = GameManager::Inst.Get(); gm && gm->P_Bar && dis > 0.0f)
    gm->P_Bar->SetFillAmount(transform().position().z / dis);

  if (GameManager::_startlevel) Run(dt);
  if (checkfinish) WalkToMidpoint(dt);
}

void BullControl::Run(float dt) {
  Transform& t = transform();
  t.Translate(glm::vec3(0.0f, 0.0f, 1.0f) * _speed_forward * dt);
  // Once the box finish is entered, the bull keeps running forward but ignores the slider.
  if (CheckBarrier_finish || !_sliderPos) return;
  // Read after Translate, because SetPosition writes the whole vector back and an older copy would
  // undo the forward move.
  glm::vec3 p = t.position();
  // The clamp stops a large speed or step from overshooting the slider. Speed 10 and dt 0.02 close
  // 0.2 of the gap, so x goes from 0 to 0.4 for a slider at 2.
  const float follow = std::clamp(_speed_leftright * dt, 0.0f, 1.0f);
  p.x += (_sliderPos->value() - p.x) * follow;
  t.SetPosition(p);
}

void BullControl::WalkToMidpoint(float dt) {
  if (!midpoint) return;
  Transform& t = transform();
  const glm::vec3 target = midpoint->position();
  // One value limits both the distance moved and the turn in this step, so changing _speed_forward
  // alters both.
  const float step = _speed_forward * dt;
  t.SetPosition(MoveTowards(t.position(), target, step));
  const glm::vec3 toward = target - t.position();
  // Standing on the point leaves no direction to face; keep the current one.
  if (glm::length(toward) == 0.0f) return;
  t.SetRotation(LookRotation(RotateTowards(t.forward(), toward, step)));
}

}  // namespace hd::game
