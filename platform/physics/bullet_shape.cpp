/*
 * Builds a new Bullet box or capsule that the caller owns, bounds a shape's extent from its
 * origin, and takes a collider's pose from its world centre and rotation.
 */
#include "platform/physics/bullet_shape.h"

#include <algorithm>

#include "platform/physics/bullet_convert.h"

namespace hd::physics {

namespace {
// Bullet's default box margin, lowered for boxes thinner than it so the margin stays inside.
constexpr float kBoxMargin = 0.04f;
}  // namespace

std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s) {
  if (s.kind == ColliderShape::Kind::Box) {
    auto box = std::make_unique<btBoxShape>(ToBt(s.half_extents));
    const float thinnest = std::min({s.half_extents.x, s.half_extents.y, s.half_extents.z});
    // Half extents of 0.5, 0.01 and 0.5 give a margin of 0.01.
    box->setMargin(std::min(kBoxMargin, thinnest));
    return box;
  }
  // Bullet's capsule height leaves out the round caps: half_height 0.5 and radius 0.3 make a
  // capsule 1.6 long.
  const float h = s.half_height * 2.0f;
  switch (s.axis) {
    case 0:
      return std::make_unique<btCapsuleShapeX>(s.radius, h);
    case 2:
      return std::make_unique<btCapsuleShapeZ>(s.radius, h);
    default:
      return std::make_unique<btCapsuleShape>(s.radius, h);
  }
}

float ShapeReach(const btCollisionShape& shape) {
  btVector3 sphere_center;
  btScalar sphere_radius = 0.0f;
  shape.getBoundingSphere(sphere_center, sphere_radius);
  // The bounding sphere may sit off the origin: radius 1 centred 0.5 away reaches 1.5.
  return sphere_radius + sphere_center.length();
}

btTransform ColliderPose(const Collider& c) {
  return Pose(c.worldCenter(), c.worldRotation());
}

}  // namespace hd::physics
