#include "game/debris.h"

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"

namespace hd::game {

bool Debris::InBottomBand() const {
  const Camera* cam = Camera::Active(engine());
  if (!cam) return false;
  // Height in the view does not depend on the aspect ratio: the field of view is vertical.
  const glm::vec4 clip =
      cam->ProjectionMatrix(1.0f) * cam->ViewMatrix() * glm::vec4(transform().position(), 1.0f);
  if (clip.w <= 0.0f) return false;  // behind the camera: out of the view anyway
  return clip.y / clip.w < kLowestFifth;
}

void Debris::OnPhysicsStep(float dt) {
  if (clearing() || !knocked_) return;
  const RigidBody* body = gameObject().GetComponent<RigidBody>();
  if (!body) return;
  const float speed = glm::length(body->velocity());
  still_ = speed < kRestSpeed ? still_ + dt : 0.0f;
  if (still_ >= kRestTime && InBottomBand()) {
    clearing_ = kShrinkTime;
    scale_ = transform().localScale();
  }
}

void Debris::OnFrame(float dt) {
  if (!clearing()) return;
  clearing_ -= dt;
  if (clearing_ <= 0.0f) {
    engine().Destroy(&gameObject());
    return;
  }
  transform().SetLocalScale(scale_ * (clearing_ / kShrinkTime));
}

}  // namespace hd::game
