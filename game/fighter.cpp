#include "game/fighter.h"

#include <algorithm>
#include <glm/gtc/constants.hpp>

#include "game/bull_control.h"
#include "game/game_manager.h"
#include "game/move_math.h"
#include "game/run_steps.h"
#include "game/ui_helpers.h"
#include "game/vocab.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact.h"

namespace hd::game {

void Fighter::KnockDown() {
  if (down_) return;
  down_ = true;
  if (anim) {
    anim->SetBool(anim::Push, false);
    anim->SetBool(anim::FighterRun, false);
  }
  fall_from_ = transform().position();
  stood_ = transform().rotation();
  if (const BullControl* bull = BullControl::inst.Get()) {
    glm::vec3 d = fall_from_ - bull->transform().position();
    d.y = 0.0f;
    if (glm::length(d) > 1e-4f) away_ = glm::normalize(d);
  }
}

void Fighter::OnFrame(float dt) {
  if (down_) {
    if (fall_ >= 1.0f) return;
    fall_ = std::min(1.0f, fall_ + dt / kFallTime);
    const float eased = 1.0f - (1.0f - fall_) * (1.0f - fall_);  // fast, then settling
    // Turning the up axis towards `away` about their cross product tips him over backwards,
    // pivoting on his feet.
    const glm::vec3 axis = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), away_);
    transform().SetRotation(glm::angleAxis(eased * glm::half_pi<float>(), axis) * stood_);
    transform().SetPosition(fall_from_ + away_ * (kFallBack * eased));
    return;
  }
  if (checkstop || !targetpos || !called_) return;
  glm::vec3 goal = targetpos->position();
  // A bull that stopped off its spot (it came in from the side of the road) is not on the
  // fighter's path: past its mark the fighter goes to the bull, or the fight never starts.
  const BullControl* bull = BullControl::inst.Get();
  if (at_mark_ && bull)
    goal = glm::vec3(bull->transform().position().x, goal.y, bull->transform().position().z);
  transform().SetPosition(MoveTowards(transform().position(), goal, kApproachSpeed * dt));
  if (transform().position() == goal) at_mark_ = true;
}

void Fighter::OnContactStart(const Contact& contact) {
  if (!run::IsPlayer(contact.gameObject.Get())) return;
  if (!checkstop) {
    full_manpower_ = manpower;
    if (_Hslider) _Hslider->SetFillAmount(1.0f);
  }
  ui::ShowParent(_Hslider, true);
  BullControl* bull = BullControl::inst.Get();
  if (bull && bull->anim) {
    bull->anim->SetBool(anim::Fight, true);
    bull->anim->SetBool(anim::IdleOnlast, false);
  }
  if (anim) {
    anim->SetBool(anim::FighterRun, false);
    anim->SetBool(anim::Push, true);
  }
  if (GameManager* gm = GameManager::Inst.Get()) ui::Show(gm->taptap_ui, true);
  if (bull) ui::ShowParent(bull->fighting_bar, true);
  checkstop = true;
}

void Fighter::OnContactStay(const Contact& contact) {
  if (!run::IsPlayer(contact.gameObject.Get())) return;
  // A pair reported in the step that switched the capsule off has already settled the fight.
  auto* capsule = gameObject().GetComponent<CapsuleCollider>();
  if (capsule && !capsule->enabled()) return;
  BullControl* bull = BullControl::inst.Get();
  if (!bull) return;
  if (bull->_fightingPower > kSpent) {
    bull->_fightingPower -= kDrainRate * engine().fixedDeltaTime();
    if (bull->fighting_bar) bull->fighting_bar->SetFillAmount(bull->_fightingPower / kFullBar);
    return;
  }
  BullLoses();
}

void Fighter::BullLoses() {
  ui::Play(sound::Death);
  if (anim) {
    anim->SetBool(anim::Push, false);
    anim->SetBool(anim::FighterIdle, true);
  }
  BullControl* bull = BullControl::inst.Get();
  if (bull && bull->anim) {
    bull->anim->SetBool(anim::Fight, false);
    bull->anim->SetTrigger(anim::Death2);
  }
  if (bull) ui::ShowParent(bull->fighting_bar, false);
  ui::ShowParent(_Hslider, false);
  GameManager* gm = GameManager::Inst.Get();
  if (gm) {
    ui::Show(gm->game_ui, false);
    ui::Show(gm->taptap_ui, false);
  }
  if (auto* capsule = gameObject().GetComponent<CapsuleCollider>()) capsule->SetEnabled(false);
  GameManager::overlevel = true;
  if (gm) gm->lvlcomplete_fail();
}

}  // namespace hd::game
