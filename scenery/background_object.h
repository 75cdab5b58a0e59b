#pragma once
// Drifts its object up and down: each leg has a random speed and length, and the direction
// turns at the end of every leg for as long as the scene lasts.
#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace hd::scenery {

class BackgroundObject : public Behaviour {
 public:
  float movementSpeed = 0.0f;
  float invokeTime = 0.0f;
  bool upwardMovement = false;
  glm::vec3 nextPos{0.0f};

  static void Describe(TypeBuilder<BackgroundObject>& t) {
    t.Operation("ChangeDirection", &BackgroundObject::ChangeDirection);
  }

  void OnFirstFrame() override;
  void OnFrame(float dt) override;
  void ChangeDirection();
};

}  // namespace hd::scenery
