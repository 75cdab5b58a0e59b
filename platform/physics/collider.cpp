/*
 * Derives world-space geometry from a collider's fields and its transform chain. WorldShape turns
 * local sizes and the object's scale into a usable shape, and bounds() turns that shape into an
 * axis-aligned box. ShapeProblem judges the raw fields separately, so a bad size still yields a
 * shape while its fault can be reported. Nothing is cached: each call reads fields and transforms
 * as they stand.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/core/game_object.h"
#include "platform/physics/rigid_body.h"
#include "platform/core/transform.h"

namespace hd {

namespace {
// Below this a dimension is raised to it, so the physics engine never sees a zero size.
constexpr float kMinDimension = 1e-4f;

// A negative value, as from a mirroring scale, only loses its sign: -2 gives 2, while 0 gives
// 0.0001.
float Usable(float v) {
  if (!std::isfinite(v)) return kMinDimension;
  return std::max(std::abs(v), kMinDimension);
}

bool Bad(float v) {
  return !std::isfinite(v) || v <= 0.0f;
}

std::string Vec(const glm::vec3& v) {
  std::ostringstream s;
  s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return s.str();
}
}  // namespace

// A disabled or inactive body is passed over, so the climb can end at a body further up.
RigidBody* Collider::attachedRigidBody() const {
  for (const Transform* t = &transform(); t; t = t->parent()) {
    for (const auto& c : t->gameObject().components()) {
      auto* rb = detail::ComponentCast<RigidBody>(c.get());
      if (rb && rb->isActiveAndEnabled()) return rb;
    }
  }
  return nullptr;
}

glm::vec3 Collider::worldCenter() const {
  return transform().TransformPoint(center);
}

glm::quat Collider::worldRotation() const {
  return transform().rotation();
}

Bounds Collider::bounds() const {
  const ColliderShape s = WorldShape();
  const glm::mat3 r = glm::mat3_cast(worldRotation());
  glm::mat3 a;
  // Absolute entries add up each local axis's reach: half extents (2, 1, 1) turned 90 degrees
  // about z give (1, 2, 1).
  for (int c = 0; c < 3; ++c) a[c] = glm::abs(r[c]);
  glm::vec3 ext;
  if (s.kind == ColliderShape::Kind::Box) {
    ext = a * s.half_extents;
  } else {
    // The caps are spheres, so the radius counts fully on every world axis whatever the rotation.
    ext = a[s.axis] * s.half_height + glm::vec3(s.radius);
  }
  return {worldCenter(), ext};
}

std::string Collider::ObjectPath() const {
  std::string path = gameObject().name();
  for (const Transform* t = transform().parent(); t; t = t->parent())
    path = t->gameObject().name() + "/" + path;
  return path;
}

void Collider::Describe(TypeBuilder<Collider>& t) {
  t.Field("center", &Collider::center).Field("isTrigger", &Collider::isTrigger);
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
  t.Inherit<Collider>();
  t.Field("size", &BoxCollider::size);
}

ColliderShape BoxCollider::WorldShape() const {
  const glm::vec3 scale = transform().lossyScale();
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  for (int i = 0; i < 3; ++i) s.half_extents[i] = Usable(size[i] * scale[i]) * 0.5f;
  return s;
}

std::string BoxCollider::ShapeProblem() const {
  if (Bad(size.x) || Bad(size.y) || Bad(size.z))
    return "size " + Vec(size) + " needs three positive numbers";
  return {};
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
  t.Inherit<Collider>();
  t.Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height)
      .Field("direction", &CapsuleCollider::direction);
}

ColliderShape CapsuleCollider::WorldShape() const {
  const glm::vec3 scale = glm::abs(transform().lossyScale());
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.axis = direction >= 0 && direction <= 2 ? direction : 1;
  const int u = (s.axis + 1) % 3, v = (s.axis + 2) % 3;
  // The cross-section stays round, so the larger cross scale wins: radius 0.5 along y with scale
  // (2, 1, 3) gives 1.5.
  s.radius = Usable(radius * std::max(scale[u], scale[v]));
  const float length = Usable(height * scale[s.axis]);
  // Height 2 there gives 1 - 1.5, clamped to 0: a sphere.
  s.half_height = std::max(0.0f, length * 0.5f - s.radius);
  return s;
}

std::string CapsuleCollider::ShapeProblem() const {
  if (Bad(radius)) return "radius " + std::to_string(radius) + " must be positive";
  // Zero passes because WorldShape makes it a sphere.
  if (!std::isfinite(height) || height < 0.0f)
    return "height " + std::to_string(height) + " must be zero or positive";
  if (direction < 0 || direction > 2)
    return "direction " + std::to_string(direction) + " must be 0 (x), 1 (y) or 2 (z)";
  return {};
}

}  // namespace hd
