#pragma once
// The camera: background colour, vertical field of view, clip range; it looks along its
// object's forward axis (+z) with the object's up.
#include <array>
#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace hd {

class Engine;

class Camera : public Component {
 public:
  glm::vec4 background{0.45f, 0.75f, 0.95f, 1.0f};
  float fov = 60.0f;  // vertical, degrees
  float nearDistance = 0.3f;
  float farDistance = 500.0f;

  static void Describe(TypeBuilder<Camera>& t) {
    t.Field("background", &Camera::background)
        .Field("fov", &Camera::fov)
        .Field("near", &Camera::nearDistance)
        .Field("far", &Camera::farDistance);
  }
  void SetBackground(const glm::vec4& c) { background = c; }

  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix(float aspect) const;
  // The same with the far plane pulled in to max_far when that is nearer (and past near).
  glm::mat4 ProjectionMatrix(float aspect, float max_far) const;
  // The six view planes (left, right, bottom, top, near, far) as (normal, d) with the normal
  // pointing inside: a point p is inside when dot(n, p) + d >= 0 for all six.
  std::array<glm::vec4, 6> ViewPlanes(float aspect) const;

  // The first enabled camera on an active object, or null.
  static Camera* Active(const Engine& engine);
};

}  // namespace hd
