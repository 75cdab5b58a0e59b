/*
 * Holds what game code asks of a body until it is collected. Setters store a velocity and raise a
 * flag, the Take methods hand requests over once and reset them, and StoreSimulatedVelocity writes
 * results back without raising the flag, so they don't count as new requests.
 */
#include "platform/physics/rigid_body.h"

namespace hd {

void RigidBodyConstraints::Describe(TypeBuilder<RigidBodyConstraints>& t) {
  t.Field("freezePositionX", &RigidBodyConstraints::freezePositionX)
      .Field("freezePositionY", &RigidBodyConstraints::freezePositionY)
      .Field("freezePositionZ", &RigidBodyConstraints::freezePositionZ)
      .Field("freezeRotationX", &RigidBodyConstraints::freezeRotationX)
      .Field("freezeRotationY", &RigidBodyConstraints::freezeRotationY)
      .Field("freezeRotationZ", &RigidBodyConstraints::freezeRotationZ);
}

RigidBodyConstraints RigidBodyConstraints::All() {
  return {true, true, true, true, true, true};
}

bool RigidBodyConstraints::any() const {
  return freezePositionX || freezePositionY || freezePositionZ || freezeRotationX ||
         freezeRotationY || freezeRotationZ;
}

void RigidBody::Describe(TypeBuilder<RigidBody>& t) {
  t.Field("mass", &RigidBody::mass)
      .Field("isKinematic", &RigidBody::isKinematic)
      .Field("useGravity", &RigidBody::useGravity)
      .Field("constraints", &RigidBody::constraints)
      .Operation("ClearConstraints", &RigidBody::ClearConstraints)
      .Operation("FreezeAll", &RigidBody::FreezeAll);
}

void RigidBody::SetVelocity(const glm::vec3& v) {
  velocity_ = v;
  // One flag covers both velocities, so setting one also hands over the stored value of the other.
  velocity_requested_ = true;
  NotifyChanged();
}

void RigidBody::SetAngularVelocity(const glm::vec3& w) {
  angular_velocity_ = w;
  velocity_requested_ = true;
  NotifyChanged();
}

// Clearing on read makes a force count once: 3 and 4 added along x yield 7, and the next call
// yields 0.
glm::vec3 RigidBody::TakePendingForce() {
  const glm::vec3 f = pending_force_;
  pending_force_ = glm::vec3(0.0f);
  return f;
}

bool RigidBody::TakeVelocityRequest(glm::vec3& linear, glm::vec3& angular) {
  // Without a request both outputs keep the caller's values.
  if (!velocity_requested_) return false;
  velocity_requested_ = false;
  linear = velocity_;
  angular = angular_velocity_;
  return true;
}

void RigidBody::StoreSimulatedVelocity(const glm::vec3& linear, const glm::vec3& angular) {
  velocity_ = linear;
  angular_velocity_ = angular;
}

}  // namespace hd
