#pragma once
// An axis-aligned box in world space, as centre and half-size.
#include <glm/glm.hpp>

namespace hd {

struct AxisBox {
  glm::vec3 center{0.0f};
  glm::vec3 extents{0.0f};
  glm::vec3 min() const { return center - extents; }
  glm::vec3 max() const { return center + extents; }
  glm::vec3 size() const { return extents * 2.0f; }
};

}  // namespace hd
