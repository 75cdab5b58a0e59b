/*
 * Jitters a transform around the local position saved at activation until shakeDuration runs out,
 * then restores that position and disables itself.
 */
#include "game/camera_shake.h"

#include "platform/core/engine.h"

namespace hd::game {

void CameraShake::Describe(TypeBuilder<CameraShake>& t) {
  t.Field("camTransform", &CameraShake::camTransform)
      .Field("shakeDuration", &CameraShake::shakeDuration)
      .Field("shakeAmount", &CameraShake::shakeAmount)
      .Field("decreaseFactor", &CameraShake::decreaseFactor);
}

void CameraShake::OnCreate() {
  if (!camTransform) camTransform = &transform();
}

void CameraShake::OnActivate() {
  if (camTransform) originalPos = camTransform->localPosition();
}

void CameraShake::OnFrame(float dt) {
  if (!camTransform) return;
  if (shakeDuration > 0.0f) {
    // Each offset starts from the saved position, not the last one, so the jitter cannot drift.
    camTransform->SetLocalPosition(originalPos +
                                   engine().random().InsideUnitSphere() * shakeAmount);
    // With decreaseFactor 2, a shakeDuration of 1 lasts half a second.
    shakeDuration -= dt * decreaseFactor;
  } else {
    shakeDuration = 0.0f;
    camTransform->SetLocalPosition(originalPos);
    SetEnabled(false);
  }
}

}  // namespace hd::game
