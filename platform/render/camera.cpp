#include "platform/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/transform.h"

namespace hd {

// The world is left-handed (x right, y up, z forward), hence the LH matrices.
glm::mat4 Camera::ViewMatrix() const {
  const Transform& t = transform();
  const glm::vec3 eye = t.position();
  return glm::lookAtLH(eye, eye + t.forward(), t.up());
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
  return glm::perspectiveLH_NO(glm::radians(fov), aspect, nearDistance, farDistance);
}

std::array<glm::vec4, 6> Camera::ViewPlanes(float aspect) const {
  const glm::mat4 m = ProjectionMatrix(aspect) * ViewMatrix();
  auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  std::array<glm::vec4, 6> planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                                     row(3) - row(1), row(3) + row(2), row(3) - row(2)};
  for (auto& p : planes) p /= glm::length(glm::vec3(p));
  return planes;
}

Camera* Camera::Active(const Engine& engine) {
  for (const auto& o : engine.objects()) {
    if (o->destroyPending() || !o->activeInHierarchy()) continue;
    if (auto* c = o->GetComponent<Camera>(); c && c->enabled()) return c;
  }
  return nullptr;
}

}  // namespace hd
