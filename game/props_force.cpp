#include "game/props_force.h"

#include "game/debris.h"

#include "game/run_steps.h"
#include "platform/core/engine.h"
#include "platform/physics/contact.h"
#include "platform/physics/rigid_body.h"

namespace hd::game {

void Propsforce::OnContactStart(const Contact& contact) {
  if (!run::IsPlayer(contact.gameObject.Get())) return;
  transform().SetParent(nullptr, true);
  if (auto* debris = gameObject().GetComponent<Debris>()) debris->Knock();
  run::Push(gameObject().GetComponent<RigidBody>(), kShove);
  // Each touch asks again; the earliest removal is the one that happens.
  engine().Destroy(&gameObject(), kLinger);
}

}  // namespace hd::game
