#pragma once
// Keeps the camera behind the running bull, kicks it back on hits, and blends it to the
// fight or barrier framing at the finish.
#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/core/transform.h"

namespace hd::game {

class CameraFollow : public Behaviour {
 public:
  static inline Ref<CameraFollow> inst;

  Ref<Transform> Object;
  float SmoothSpeed = 0.1f;
  glm::vec3 on_playRot{0.0f};
  glm::vec3 on_fight{0.0f};
  glm::vec3 on_barrierPos{0.0f};
  glm::vec3 on_barrierRot{0.0f};
  glm::vec3 offset{0.0f};
  bool CameraOnFinish = false;

  static void Describe(TypeBuilder<CameraFollow>& t);
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnPhysicsStep(float dt) override;

  // The backward kick on a hit; kicks during a running one are dropped.
  void cameraback();

 private:
  Sequence resetcamera();
  void BlendPosition(const glm::vec3& target);
  void BlendRotation(const glm::quat& target);
  bool checkreset = false;
};

}  // namespace hd::game
