/*
 * Moves the object a little each frame while a scheduled call, which books its own successor,
 * turns it round at random intervals.
 */
#include "scenery/background_object.h"

#include "platform/core/engine.h"
#include "platform/core/transform.h"

namespace hd::scenery {

void BackgroundObject::OnFirstFrame() {
  RandomSource& rng = engine().random();
  movementSpeed = rng.Range(1.0f, 5.0f);
  invokeTime = rng.Range(2.0f, 10.0f);
  if (rng.Range(0, 2) == 0) upwardMovement = true;
  Schedule("ChangeDirection", invokeTime);
}

void BackgroundObject::OnFrame(float dt) {
  const glm::vec3 pos = transform().position();
  const float step = movementSpeed * dt;
  // At speed 3 and dt 0.5 the step is 1.5, so y = 10 becomes 11.5 or 8.5.
  nextPos = {pos.x, upwardMovement ? pos.y + step : pos.y - step, pos.z};
  transform().SetPosition(nextPos);
}

void BackgroundObject::ChangeDirection() {
  RandomSource& rng = engine().random();
  movementSpeed = rng.Range(2.0f, 5.0f);
  invokeTime = rng.Range(2.0f, 10.0f);
  upwardMovement = !upwardMovement;
  // Without this the object would never turn again.
  Schedule("ChangeDirection", invokeTime);
}

}  // namespace hd::scenery
