/*
 * Moves an enemy in OnFrame and lets trigger contacts change what it does. A marker sets stopmove
 * and starts timecounter, which clears it again and flips moveLeft; the player's touch goes to
 * Thrown instead. Both movements scale with _movespeed, the forward one at twice the rate.
 */
#include "game/enemy.h"

#include "game/bull_control.h"
#include "game/run_steps.h"
#include "game/ui_helpers.h"
#include "game/vocab.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace hd::game {

void Enemy::Describe(TypeBuilder<Enemy>& t) {
  t.Field("Moving_Ai", &Enemy::Moving_Ai)
      .Field("_movespeed", &Enemy::_movespeed)
      .Field("_staytime", &Enemy::_staytime)
      .Field("anim", &Enemy::anim)
      .Field("_towardtarget", &Enemy::_towardtarget)
      .Operation("staytime", &Enemy::staytime);
}

void Enemy::OnFirstFrame() {
  stopmove = false;
}

void Enemy::OnFrame(float dt) {
  // Moves go along the enemy's own axes and straight to its position, body or not.
  Transform& t = transform();
  if (Moving_Ai && !stopmove) {
    const float side = moveLeft ? -1.0f : 1.0f;
    t.Translate(t.rotation() * glm::vec3(side * _movespeed * dt, 0.0f, 0.0f));
  }
  if (_towardtarget) t.Translate(t.rotation() * glm::vec3(0.0f, 0.0f, 2.0f * _movespeed * dt));
}

void Enemy::OnTriggerEntry(Collider& other) {
  const std::string& tag = other.gameObject().tag();
  // The stopmove test keeps a second marker touched during a pause from starting another
  // timecounter, which would flip the direction twice.
  if (tag == tag::LeftRight && !stopmove) {
    if (anim) {
      anim->SetBool(anim::EnemyIdle, true);
      anim->SetBool(anim::EnemyWalk, false);
    }
    stopmove = true;
    StartSequence(timecounter());
  }
  if (tag == tag::Player) Thrown();
}

void Enemy::Thrown() {
  run::CameraKick();
  run::HitFlash();
  stopmove = false;
  auto* body = gameObject().GetComponent<RigidBody>();
  if (body) body->SetKinematic(false);
  if (auto* capsule = gameObject().GetComponent<CapsuleCollider>()) capsule->SetTrigger(false);
  run::Push(body, kThrow);
  transform().SetParent(nullptr, true);
  if (anim) anim->SetEnabled(false);
  BullControl* bull = BullControl::inst.Get();
  if (!bull) return;
  bull->_bullPower -= kBlow;
  run::SoftImpactHaptic(*this);
  // The blow is already taken off here: a bull with 16 power keeps 6 and runs on, while one with
  // 15 keeps exactly 5 and the run ends.
  if (bull->_bullPower > kKeepGoing) {
    run::HitAndRun();
    ui::PlayOnCall(sound::BigHit);
  } else {
    run::EndRun();
  }
}

void Enemy::staytime() {
  StartSequence(timecounter());
}

Sequence Enemy::timecounter() {
  // The direction flips only after the wait, so movingLeft still gives the old side during the
  // pause.
  co_await Wait(_staytime);
  stopmove = false;
  moveLeft = !moveLeft;
  if (anim) {
    anim->SetBool(anim::EnemyIdle, false);
    anim->SetBool(anim::EnemyWalk, true);
  }
}

}  // namespace hd::game
