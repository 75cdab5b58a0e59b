#pragma once
// The physics world of one engine, on Bullet. It keeps a Bullet object for every rigid body
// and collider, follows their fields and transforms each physics step, steps the simulation
// once by the fixed step, writes dynamic bodies' poses back to their objects and delivers
// trigger-entry, contact-start and contact-stay events to the behaviours of both objects.
//
// Set-up: register the types once (RegisterPhysicsTypes), then create one world per engine
// and add it before any scene is loaded; destroy the engine before the world.
//
//   hd::RegisterPhysicsTypes();
//   hd::PhysicsWorld physics;
//   engine.AddSystem(&physics);
//
// A pair of colliders meets only when at least one of them belongs to a rigid body (kinematic
// counts) and they do not belong to the same body. Events are computed once per step from the
// pairs touching after the step and come out ordered by the colliders' creation order.
#include <cstdint>
#include <limits>
#include <memory>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/core/object.h"

namespace hd {

class Collider;

struct RaycastHit {
  Ref<Collider> collider;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
};

class PhysicsWorld : public EngineSystem {
 public:
  static constexpr glm::vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};

  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void SetGravity(const glm::vec3& g);
  glm::vec3 gravity() const;

  // The nearest collider hit by the ray within max_distance (trigger volumes only with
  // hit_triggers), as the colliders stand now. False for a zero direction or no hit.
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction,
               float max_distance = std::numeric_limits<float>::infinity(),
               RaycastHit* hit = nullptr, bool hit_triggers = false);

  std::int64_t stepCount() const;
  // Pairs touching after the last step (for tests and tools).
  std::size_t touchingPairCount() const;
  // On (the default), colliders without a body keep their old pose in the simulation while
  // no body is near enough to meet them this step; the events are the same either way.
  void SetHoldFarColliders(bool on);

  // ---- EngineSystem ----
  void ComponentAdded(Component& c) override;
  void ComponentRemoved(Component& c) override;
  void ComponentActivityChanged(Component& c) override;
  void TransformChanged(Transform& t) override;
  void ComponentChanged(Component& c) override;
  void PhysicsStep(float dt) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Registers RigidBody, BoxCollider and CapsuleCollider for scene files.
void RegisterPhysicsTypes();

}  // namespace hd
