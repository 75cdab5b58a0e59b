/*
 * Places the camera in physics steps according to shared flags. During the run it trails Object,
 * during the finish walk it advances at the bull's speed, and once CameraOnFinish is set it
 * settles on the fight or barrier framing. The blocks are tested in turn, so more than one can
 * move the camera in a step.
 */
#include "game/camera_follow.h"

#include <algorithm>

#include "game/bull_control.h"
#include "game/game_manager.h"
#include "game/level_manager.h"

namespace hd::game {

namespace {
// The fight framing looks across the ring from a fixed angle.
constexpr glm::vec3 kFightRotation{28.0f, -70.0f, -1.0f};
}  // namespace

void CameraFollow::Describe(TypeBuilder<CameraFollow>& t) {
  t.Field("Object", &CameraFollow::Object)
      .Field("SmoothSpeed", &CameraFollow::SmoothSpeed)
      .Field("on_playRot", &CameraFollow::on_playRot)
      .Field("on_fight", &CameraFollow::on_fight)
      .Field("on_barrierPos", &CameraFollow::on_barrierPos)
      .Field("on_barrierRot", &CameraFollow::on_barrierRot)
      .Field("offset", &CameraFollow::offset);
}

void CameraFollow::OnCreate() {
  if (!inst) inst = this;
}

void CameraFollow::OnFirstFrame() {
  CameraOnFinish = false;
}

void CameraFollow::BlendPosition(const glm::vec3& target) {
  // A fraction per call, not scaled by dt: with 0.1 a gap of 10 shrinks to 9, then to 8.1.
  const float c = std::clamp(SmoothSpeed, 0.0f, 1.0f);
  const glm::vec3 p = transform().position();
  transform().SetPosition(p + (target - p) * c);
}

void CameraFollow::BlendRotation(const glm::quat& target) {
  transform().SetRotation(
      glm::slerp(transform().rotation(), target, std::clamp(SmoothSpeed, 0.0f, 1.0f)));
}

void CameraFollow::OnPhysicsStep(float dt) {
  BullControl* bull = BullControl::inst.Get();
  if (GameManager::_startlevel) {
    BlendRotation(QuatFromEuler(on_playRot));
    if (Object) {
      const glm::vec3 t = Object->position();
      const float c = std::clamp(SmoothSpeed, 0.0f, 1.0f);
      glm::vec3 p = transform().position();
      // Only y and z are blended, so the camera does not follow Object sideways during the run.
      p.y += (t.y + offset.y - p.y) * c;
      p.z += (t.z + offset.z - p.z) * c;
      transform().SetPosition(p);
    }
  }
  if (bull && bull->checkfinish) {
    transform().SetPosition(transform().position() +
                            glm::vec3(0, 0, 1) * bull->_speed_forward * dt);
  }
  // Entering the box finish sets the flag without ending the run, so this blend can work on top of
  // the follow above.
  if (CameraOnFinish && Object) {
    const glm::vec3 t = Object->position();
    const Level* level = LevelManager::inst ? LevelManager::inst->current() : nullptr;
    if (level && level->end_onfight) {
      BlendPosition(t + on_fight);
      BlendRotation(QuatFromEuler(kFightRotation));
    } else {
      BlendPosition(t + on_barrierPos);
      BlendRotation(QuatFromEuler(on_barrierRot));
    }
  }
}

void CameraFollow::cameraback() {
  if (checkreset) return;
  // An offset.z of -8 becomes -11, and resetcamera later adds the same 3 back. checkreset holds
  // until its second wait ends, so repeated calls cannot stack the shift.
  offset.z -= 3.0f;
  StartSequence(resetcamera());
  checkreset = true;
}

Sequence CameraFollow::resetcamera() {
  co_await Wait(0.1);
  offset.z += 3.0f;
  co_await Wait(0.1);
  checkreset = false;
}

}  // namespace hd::game
