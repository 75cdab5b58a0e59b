#pragma once
// Inside the physics world: the Bullet shape for a collider's world shape, and a collider's
// pose as Bullet takes it. Only the physics sources include this header.
#include <memory>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/collider.h"

namespace hd::physics {

std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s);
// The radius of a sphere around the shape's centre that holds all of it.
float ShapeReach(const btCollisionShape& shape);
btTransform ColliderPose(const Collider& c);

}  // namespace hd::physics
