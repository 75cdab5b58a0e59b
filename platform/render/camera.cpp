#include "platform/render/camera.h"

#include <cstdint>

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
  // Asked every step by game code that frames things in the view, while the answer depends
  // only on what the structure version follows (activity, components, switches, removals).
  static const Engine* cached_engine = nullptr;
  static std::uint64_t cached_version = 0;
  static Camera* cached = nullptr;
  const std::uint64_t version = GameObject::structureVersion();
  if (&engine == cached_engine && version == cached_version) return cached;
  Camera* found = nullptr;
  for (const auto& o : engine.objects()) {
    if (o->destroyPending() || !o->activeInHierarchy()) continue;
    if (auto* c = o->GetComponent<Camera>(); c && c->enabled()) {
      found = c;
      break;
    }
  }
  cached_engine = &engine;
  cached_version = version;
  cached = found;
  return found;
}

}  // namespace hd
