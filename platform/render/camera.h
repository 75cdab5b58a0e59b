#pragma once
// The camera: background colour, vertical field of view, clip range; it looks along its
// object's forward axis (+z) with the object's up.
#include <array>
#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/reflect.h"

namespace hd {

class Engine;

class Camera : public Component {
 public:
  glm::vec4 backgroundColor{0.45f, 0.75f, 0.95f, 1.0f};
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 500.0f;

  static void Describe(TypeBuilder<Camera>& t) {
    t.Field("background", &Camera::backgroundColor)
        .Field("fov", &Camera::fieldOfView)
        .Field("near", &Camera::nearClip)
        .Field("far", &Camera::farClip);
  }
  void SetBackgroundColor(const glm::vec4& c) { backgroundColor = c; }

  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix(float aspect) const;
  // The six view planes (left, right, bottom, top, near, far) as (normal, d) with the normal
  // pointing inside: a point p is inside when dot(n, p) + d >= 0 for all six.
  std::array<glm::vec4, 6> ViewPlanes(float aspect) const;

  // The first enabled camera on an active object, or null.
  static Camera* Main(const Engine& engine);
};

}  // namespace hd
