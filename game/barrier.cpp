/*
 * Turns the player's first contact into feedback, a change of the bull's animation and the release
 * of the wall's pieces.
 */
#include "game/barrier.h"

#include <vector>

#include "game/bull_control.h"
#include "game/run_steps.h"
#include "game/ui_helpers.h"
#include "game/vocab.h"
#include "platform/core/engine.h"
#include "platform/physics/contact.h"
#include "platform/physics/rigid_body.h"

namespace hd::game {

void Barrier::OnContactStart(const Contact& contact) {
  if (broken_ || !run::IsPlayer(contact.gameObject.Get())) return;
  broken_ = true;
  run::HitFlash();
  ui::PlayOnCall(sound::Wood);
  if (BullControl* bull = BullControl::inst.Get(); bull && bull->anim) {
    bull->anim->SetBool(anim::RunAttack, false);
    bull->anim->SetBool(anim::Run, true);
  }
  // Copy first: detaching edits the child list.
  const std::vector<Transform*> pieces = transform().children();
  for (Transform* piece : pieces) {
    // A piece without a rigid body is still detached below.
    if (auto* body = piece->gameObject().GetComponent<RigidBody>()) body->ClearConstraints();
  }
  // The pieces must leave the wall before Destroy, or they would go with it; true keeps their
  // world placement.
  for (Transform* piece : pieces) piece->SetParent(nullptr, true);
  engine().Destroy(&gameObject());
}

}  // namespace hd::game
