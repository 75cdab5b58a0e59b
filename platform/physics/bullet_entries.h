#pragma once
// Inside the physics world: what the Bullet scene keeps for each rigid body and collider, and
// the touches and ray hits it reads back. Only the physics sources include this header.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/reflect.h"
#include "platform/physics/collider.h"
#include "platform/physics/pair_tracker.h"
#include "platform/physics/rigid_body.h"

namespace hd::physics {

struct BodyEntry;
struct ColliderEntry;

// What a Bullet object stands for; each object's user pointer points at one.
struct Participant {
  ColliderEntry* collider = nullptr;  // set for a collider's own object
  BodyEntry* body = nullptr;          // the body it belongs or is attached to
};

struct ColliderEntry {
  enum class Role { None, Own, InBody };
  std::uint64_t seq = 0;
  Collider* collider = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  ColliderShape shape_desc;
  bool has_shape = false;
  Role role = Role::None;
  bool trigger = false;       // as it stands in Bullet
  BodyEntry* body = nullptr;  // InBody: its body; Own: the body it is attached to, if any
  std::unique_ptr<btCollisionObject> object;  // Own
  Participant tag;
  glm::vec3 pos{0.0f};  // pose last given to Bullet (Own)
  glm::quat rot{1.0f, 0.0f, 0.0f, 0.0f};
  // Own without a body: the pose seen at the last sync, which Bullet may not have yet while
  // no body is near (see HoldOrPlace).
  glm::vec3 seen_pos{0.0f};
  glm::quat seen_rot{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 prev_pos{0.0f};        // seen at the sync before
  bool moved = false;              // seen pose changed at this sync
  float reach = 0.0f;              // radius of a sphere around the centre holding the shape
  std::uint64_t pose_version = 0;  // InBody: its transform's world version when last placed
  glm::vec3 pose_center{0.0f};
  BodyEntry* found_body = nullptr;  // FindBody's answer as of body_version
  std::uint64_t body_version = 0;
  // What the last complete sync saw; when all of it is unchanged the sync has nothing to do.
  std::uint64_t seen_version = 0;
  glm::vec3 seen_center{0.0f};
  glm::vec4 seen_fields{0.0f};
  glm::vec3 seen_scale{0.0f};
  int awake_steps = 0;  // Own: steps it stays awake for after appearing or moving
  bool warned = false;
  bool live = false;    // in the scene's list of colliders in or entering Bullet
  bool queued = false;  // in the scene's list of colliders to look at in the next sync
};

struct BodyEntry {
  std::uint64_t seq = 0;
  RigidBody* body = nullptr;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<ColliderEntry*> children;  // compound child i, in creation order
  Participant tag;
  bool in_world = false;
  bool dirty = true;  // needs its shape or mass rebuilt
  bool kinematic = false;
  float mass = 1.0f;      // the mass field as last built
  bool has_pose = false;  // pose last given to or taken from Bullet
  glm::vec3 pos{0.0f};
  glm::quat rot{1.0f, 0.0f, 0.0f, 0.0f};
  // What the last sync gave Bullet, so a change can wake a sleeping body.
  btVector3 linear_factor{1, 1, 1};
  btVector3 angular_factor{1, 1, 1};
  btVector3 body_gravity{0, 0, 0};
  // What the last sync of a resting body saw, so an untouched one can be passed over.
  std::uint64_t seen_version = 0;
  RigidBodyConstraints seen_constraints;
  bool seen_use_gravity = true;
  bool warned = false;
  bool live = false;
  // Its setters ran, it or a collider in it moved, or Bullet had it awake after the last step
  // or woke it since: the next sync looks at it. Others are left as they are.
  bool needs_sync = true;
};

// A pair touching after a step, seen from its `lo` side.
struct Touch {
  PairKey key;
  ColliderEntry* lo = nullptr;
  ColliderEntry* hi = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};    // from hi toward lo
  glm::vec3 velocity{0.0f};  // lo's velocity minus hi's
};

// One pair's best contact point so far while touches are collected.
struct TouchCandidate {
  PairKey key;
  float distance = 0.0f;
  std::size_t order = 0;  // as found, for ties between equally deep points
  ColliderEntry* lo = nullptr;
  ColliderEntry* hi = nullptr;
  const btManifoldPoint* point = nullptr;
  bool swapped = false;  // lo is Bullet's second object
};

// A box in world space that holding back far colliders tests against.
struct HoldBox {
  btVector3 lo, hi;
  bool Overlaps(const HoldBox& o) const {
    return lo.x() <= o.hi.x() && o.lo.x() <= hi.x() && lo.y() <= o.hi.y() && o.lo.y() <= hi.y() &&
           lo.z() <= o.hi.z() && o.lo.z() <= hi.z();
  }
  void Grow(const btVector3& a, const btVector3& b) {
    lo.setMin(a);
    hi.setMax(b);
  }
};

struct RayResult {
  ColliderEntry* collider = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
};

// A component's type name for warnings.
inline std::string TypeName(const Component& c) {
  return c.type() ? c.type()->name : std::string("component");
}

}  // namespace hd::physics
