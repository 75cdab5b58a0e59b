/*
 * Builds, grows and tests boxes stored as centre and half-size, deriving the corners on demand.
 */
#pragma once
// An axis-aligned box in world space, as centre and half-size (extents).
#include <glm/glm.hpp>

namespace hd {

struct Bounds {
  glm::vec3 center{0.0f};
  glm::vec3 extents{0.0f};

  // Needs lo <= hi on each axis: 0 and 4 give centre 2, extents 2, while swapped corners give
  // negative extents that contain nothing.
  static Bounds FromMinMax(const glm::vec3& lo, const glm::vec3& hi) {
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
  }
  glm::vec3 min() const { return center - extents; }
  glm::vec3 max() const { return center + extents; }
  glm::vec3 size() const { return extents * 2.0f; }

  bool Contains(const glm::vec3& p) const {
    const glm::vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
  }
  // Touching faces count as intersecting.
  bool Intersects(const Bounds& o) const {
    const glm::vec3 d = glm::abs(o.center - center);
    const glm::vec3 r = extents + o.extents;
    return d.x <= r.x && d.y <= r.y && d.z <= r.z;
  }
  // A default Bounds is a point at the origin, which stays inside; start from the first point
  // instead.
  void Encapsulate(const glm::vec3& p) {
    *this = FromMinMax(glm::min(min(), p), glm::max(max(), p));
  }
  void Encapsulate(const Bounds& b) {
    *this = FromMinMax(glm::min(min(), b.min()), glm::max(max(), b.max()));
  }

  friend bool operator==(const Bounds&, const Bounds&) = default;
};

}  // namespace hd
