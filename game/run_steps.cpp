/*
 * Stateless steps for obstacle code, which reach the bull, the camera and the game manager through
 * their static instances at the moment of the call. Nothing is kept between calls.
 */
#include "game/run_steps.h"

#include "game/bull_control.h"
#include "game/camera_follow.h"
#include "game/game_manager.h"
#include "game/vocab.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigid_body.h"
#include "platform/profile/profile_store.h"
#include "platform/services/service_hub.h"

namespace hd::game::run {

bool IsPlayer(const GameObject* o) {
  return o && o->tag() == tag::Player;
}

void CameraKick() {
  if (CameraFollow* cam = CameraFollow::inst.Get()) cam->cameraback();
}

void HitFlash() {
  if (BullControl* bull = BullControl::inst.Get()) bull->HornFlash(bull->_hitcolor);
}

void SoftImpactHaptic(Behaviour& self) {
  Engine& engine = self.engine();
  // The setting is tested first, so with a value other than 1 the hub is not even looked up.
  if (engine.profile().GetInt(key::Vibrate) != 1) return;
  ServiceHub* hub = engine.FindSystem<ServiceHub>();
  if (!hub) return;
  HapticRequest request;
  request.type = HapticType::kSoftImpact;
  request.vibrate_fallback = false;
  request.controller_rumble = true;
  request.controller = -1;
  hub->haptics().Play(request);
}

void Push(RigidBody* body, float force) {
  // A force of 500, as Propsforce passes, becomes (0, 0, 500); a negative one would push toward
  // -z.
  if (body) body->AddForce(glm::vec3(0.0f, 0.0f, force));
}

void HitAndRun() {
  Animator* anim = BullControl::Anim();
  if (!anim) return;
  anim->SetTrigger(anim::Hit);
  // Set together with the trigger, so the run state already holds when the flinch ends.
  anim->SetBool(anim::Run, true);
}

void EndRun() {
  if (GameManager* gm = GameManager::Inst.Get()) gm->lvlcomplete_fail();
}

}  // namespace hd::game::run
