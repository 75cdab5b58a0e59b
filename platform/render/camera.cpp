#include "platform/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/view_cull.h"
#include "platform/core/transform.h"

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

glm::mat4 Camera::ProjectionMatrix(float aspect, float max_far) const {
  const float far = max_far < farDistance && max_far > nearDistance ? max_far : farDistance;
  return glm::perspectiveLH_NO(glm::radians(fov), aspect, nearDistance, far);
}

std::array<glm::vec4, 6> Camera::ViewPlanes(float aspect) const {
  return PlanesOf(ProjectionMatrix(aspect) * ViewMatrix());
}

Camera* Camera::Active(const Engine& engine) {
  for (const auto& o : engine.objects()) {
    if (o->destroyPending() || !o->activeInHierarchy()) continue;
    if (auto* c = o->GetComponent<Camera>(); c && c->enabled()) return c;
  }
  return nullptr;
}

}  // namespace hd
