#pragma once
// A rigid body: the object it sits on moves by simulation (dynamic) or by game code
// (kinematic). Colliders on the object and on its children without a body of their own give
// it its shape. Once a body is in a scene, change its fields through the setters: the physics
// world looks again only at bodies whose setters ran, that moved or that are awake.
#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace hd {

// Axes that simulation may not move or turn (world axes).
struct RigidBodyConstraints {
  bool freezePositionX = false;
  bool freezePositionY = false;
  bool freezePositionZ = false;
  bool freezeRotationX = false;
  bool freezeRotationY = false;
  bool freezeRotationZ = false;

  static void Describe(TypeBuilder<RigidBodyConstraints>& t);
  static RigidBodyConstraints All();
  static RigidBodyConstraints None() { return {}; }
  bool any() const;
  friend bool operator==(const RigidBodyConstraints&, const RigidBodyConstraints&) = default;
};

class RigidBody : public Component {
 public:
  float mass = 1.0f;
  bool isKinematic = false;
  bool useGravity = true;
  RigidBodyConstraints constraints;

  static void Describe(TypeBuilder<RigidBody>& t);

  void SetMass(float m) {
    mass = m;
    NotifyChanged();
  }
  void SetKinematic(bool on) {
    isKinematic = on;
    NotifyChanged();
  }
  void SetUseGravity(bool on) {
    useGravity = on;
    NotifyChanged();
  }
  void SetConstraints(const RigidBodyConstraints& c) {
    constraints = c;
    NotifyChanged();
  }
  void FreezeAll() { SetConstraints(RigidBodyConstraints::All()); }
  // Nothing frozen: the body moves and turns freely from the next step on.
  void ClearConstraints() { SetConstraints(RigidBodyConstraints::None()); }

  // A continuous force in world space for the next physics step: the velocity changes by
  // force * step / mass. Forces added before one step add up. Ignored while kinematic.
  void AddForce(const glm::vec3& world_force) {
    pending_force_ += world_force;
    NotifyChanged();
  }

  // World-space velocity as of the last physics step (or as last set).
  const glm::vec3& velocity() const { return velocity_; }
  const glm::vec3& angularVelocity() const { return angular_velocity_; }
  // Takes effect at the next physics step; ignored while kinematic.
  void SetVelocity(const glm::vec3& v);
  void SetAngularVelocity(const glm::vec3& w);

  // ---- physics world plumbing ----
  glm::vec3 TakePendingForce();
  bool HasRequests() const { return velocity_requested_ || pending_force_ != glm::vec3(0.0f); }
  bool TakeVelocityRequest(glm::vec3& linear, glm::vec3& angular);
  void StoreSimulatedVelocity(const glm::vec3& linear, const glm::vec3& angular);

 private:
  glm::vec3 pending_force_{0.0f};
  glm::vec3 velocity_{0.0f};
  glm::vec3 angular_velocity_{0.0f};
  bool velocity_requested_ = false;
};

}  // namespace hd
