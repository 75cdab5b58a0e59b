// A body's Bullet object built again when its colliders, mass or kind (dynamic or kinematic)
// change: the compound shape, the mass and inertia, and the switch between kinds.
#include "platform/physics/bullet_scene.h"

#include <cmath>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/bullet_shape.h"

namespace hd::physics {

namespace {
// Below these speeds (units/s, rad/s) for Bullet's two seconds a dynamic body falls asleep.
constexpr float kSleepLinear = 0.3f;
constexpr float kSleepAngular = 0.3f;
}  // namespace

void BulletScene::Rebuild(BodyEntry& b) {
  ++layout_;
  RigidBody& rb = *b.body;
  const bool kinematic = rb.isKinematic;
  float mass = rb.mass;
  if (!std::isfinite(mass) || mass <= 0.0f) {
    if (!b.warned) {
      LogWarning(TypeName(rb) + " on '" + rb.gameObject().name() + "': mass " +
                 std::to_string(rb.mass) + " must be positive; using 1");
      b.warned = true;
    }
    mass = 1.0f;
  }
  if (b.in_world) world_.dynamics().removeRigidBody(b.rb.get());

  const glm::vec3 pos = rb.transform().position();
  const glm::quat rot = rb.transform().rotation();
  const btTransform pose = Pose(pos, rot);
  const btTransform to_local = pose.inverse();
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
  for (ColliderEntry* c : b.children) {
    compound->addChildShape(to_local * ColliderPose(*c->collider), c->shape.get());
    c->pose_version = 0;  // SyncBody compares afresh against the new compound
  }
  btVector3 inertia(0, 0, 0);
  if (!kinematic && compound->getNumChildShapes() > 0)
    compound->calculateLocalInertia(mass, inertia);
  const float bullet_mass = kinematic ? 0.0f : mass;

  const bool fresh = !b.rb;
  if (fresh) {
    btRigidBody::btRigidBodyConstructionInfo info(bullet_mass, nullptr, compound.get(), inertia);
    b.rb = std::make_unique<btRigidBody>(info);
  } else {
    b.rb->setCollisionShape(compound.get());
    b.rb->setMassProps(bullet_mass, inertia);
  }
  if (b.compound) graveyard_.emplace_back(std::move(b.compound));
  b.compound = std::move(compound);

  int flags = b.rb->getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  b.rb->setCollisionFlags(flags);
  if (fresh || !b.in_world || kinematic != b.kinematic) {
    // A switch of kind or a return to the world starts from rest at the object's pose.
    b.rb->setWorldTransform(pose);
    b.rb->setInterpolationWorldTransform(pose);
    b.rb->setLinearVelocity(btVector3(0, 0, 0));
    b.rb->setAngularVelocity(btVector3(0, 0, 0));
    b.pos = pos;
    b.rot = rot;
    b.has_pose = true;
  }
  b.rb->updateInertiaTensor();
  b.rb->setUserPointer(&b.tag);
  // Game code moves kinematic bodies every step. A dynamic body that has come to rest may
  // sleep; Bullet wakes it when an awake body touches it, and the sync wakes it when game
  // code moves it, pushes it or changes how it moves.
  if (kinematic) {
    b.rb->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    b.rb->forceActivationState(ACTIVE_TAG);
    b.rb->setDeactivationTime(0.0f);
    b.rb->setSleepingThresholds(kSleepLinear, kSleepAngular);
  }
  world_.dynamics().addRigidBody(b.rb.get());
  b.in_world = true;
  b.dirty = false;
  b.kinematic = kinematic;
  b.mass = rb.mass;  // as written, to notice the next change
}

}  // namespace hd::physics
