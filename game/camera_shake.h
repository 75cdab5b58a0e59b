#pragma once
// Shakes the camera for a while when the run ends, then puts it back and switches itself off.
#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/core/transform.h"

namespace hd::game {

class CameraShake : public Behaviour {
 public:
  Ref<Transform> camTransform;
  float shakeDuration = 0.0f;
  float shakeAmount = 0.7f;
  float decreaseFactor = 1.0f;

  static void Describe(TypeBuilder<CameraShake>& t);
  void OnCreate() override;
  void OnActivate() override;
  void OnFrame(float dt) override;

 private:
  glm::vec3 originalPos{0.0f};
};

}  // namespace hd::game
