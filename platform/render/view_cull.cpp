#include "platform/render/view_cull.h"

#include <algorithm>
#include <cmath>

namespace hd {

float FogCullDistance(bool fog_on, float fog_start, float fog_end, const glm::vec4& fog_color,
                      const glm::vec4& background) {
  if (!fog_on || !(fog_end > 0.0f) || !std::isfinite(fog_end)) return kNoCull;
  // Less than a step of an 8-bit channel apart: the same colour on screen.
  const glm::vec3 d = glm::abs(glm::vec3(fog_color) - glm::vec3(background));
  if (std::max({d.r, d.g, d.b}) > 0.5f / 255.0f) return kNoCull;
  // The fog is fully thick only from its end on, and from its start when the range is empty.
  return std::max(fog_end, fog_start);
}

float NearestDistance(const Bounds& box, const glm::vec3& p) {
  const glm::vec3 outside = glm::max(glm::abs(p - box.center) - box.extents, glm::vec3(0.0f));
  return glm::length(outside);
}

Bounds PrimitiveBounds(Primitive mesh, const glm::mat4& model) {
  glm::vec3 half(0.5f);
  if (mesh == Primitive::Capsule || mesh == Primitive::Cylinder) half.y = 1.0f;
  if (mesh == Primitive::Plane) half.y = 0.0f;
  // Every unit primitive is centred on its origin, so the box is the centre's image plus
  // the absolute linear part applied to the half size.
  const glm::mat3 m(model);
  glm::vec3 extents(0.0f);
  for (int col = 0; col < 3; ++col) extents += glm::abs(m[col]) * half[col];
  return {glm::vec3(model[3]), extents};
}

int DetailLevel(Primitive mesh, const Bounds& box, const glm::vec3& eye, float pixels_per_unit,
                bool flat_shaded) {
  if (mesh == Primitive::Box || mesh == Primitive::Plane) return 0;
  // A circle of radius r drawn with 12 segments strays r * (1 - cos 15 deg), about r / 30,
  // from the round outline: under a pixel below a radius of 30 pixels.
  const float coarse_below = flat_shaded ? 8.0f : 24.0f;
  const float radius_px =
      glm::length(box.extents) * pixels_per_unit / std::max(NearestDistance(box, eye), 1e-3f);
  return radius_px < coarse_below ? 1 : 0;
}

std::array<glm::vec4, 6> PlanesOf(const glm::mat4& m) {
  auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  std::array<glm::vec4, 6> planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                                     row(3) - row(1), row(3) + row(2), row(3) - row(2)};
  for (auto& p : planes) p /= glm::length(glm::vec3(p));
  return planes;
}

glm::mat4 GroundFlatten(const glm::vec3& light_dir, float ground) {
  const float kx = light_dir.x / light_dir.y, kz = light_dir.z / light_dir.y;
  glm::mat4 flatten(1.0f);
  flatten[1] = glm::vec4(-kx, 0.0f, -kz, 0.0f);
  flatten[3] = glm::vec4(kx * ground, ground, kz * ground, 1.0f);
  return flatten;
}

Bounds ShadowBounds(const Bounds& caster, const glm::mat4& flatten) {
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 s(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
    const glm::vec3 w = glm::vec3(flatten * glm::vec4(caster.center + s * caster.extents, 1.0f));
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

}  // namespace hd
