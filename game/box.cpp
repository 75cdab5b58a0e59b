/*
 * Charges the bull's power for the hit first, then lets what is left decide between knocking the
 * box away and ending the run.
 */
#include "game/box.h"

#include "game/bull_control.h"
#include "game/debris.h"
#include "game/run_steps.h"
#include "game/ui_helpers.h"
#include "game/vocab.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace hd::game {

void Box::OnTriggerEntry(Collider& other) {
  Transform* body_object = transform().parent();
  // A trigger cut loose from its body is inert.
  if (!body_object || !run::IsPlayer(&other.gameObject())) return;
  BullControl* bull = BullControl::inst.Get();
  run::CameraKick();
  run::HitFlash();
  if (!bull) return;
  bull->_bullPower -= _hurdlePower;
  run::SoftImpactHaptic(*this);
  // Equality ends the run: power 10 against a hurdle of 8 leaves 2, which is not above kKeepGoing.
  if (bull->_bullPower > kKeepGoing) {
    ui::PlayOnCall(sound::Box);
    auto* body = body_object->gameObject().GetComponent<RigidBody>();
    if (body) body->ClearConstraints();
    if (auto* debris = body_object->gameObject().GetComponent<Debris>()) debris->Knock();
    run::Push(body, kKnock);
    run::HitAndRun();
    // This removes the trigger's own object, not the parent body, so the knocked box stays in the
    // world.
    engine().Destroy(&gameObject());
  } else {
    if (bull->hitparticle) bull->hitparticle->Play();
    run::EndRun();
  }
}

}  // namespace hd::game
