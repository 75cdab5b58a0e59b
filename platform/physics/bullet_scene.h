#pragma once
// Inside the physics world: the Bullet objects behind the rigid bodies and colliders. Only the
// physics sources include this header; nothing outside platform/physics sees Bullet.
//
// A rigid body is one btRigidBody whose compound shape holds its solid colliders (on its own
// object and on children without a body of their own). Every other collider (static solids,
// trigger volumes, also triggers on a body) is a btCollisionObject of its own that follows its
// object's transform. A pair filter replaces Bullet's default groups, which would drop
// kinematic-versus-static and kinematic-versus-kinematic pairs.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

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
  int awake_steps = 0;  // Own: steps it stays awake for after appearing or moving
  bool warned = false;
  bool live = false;  // in the scene's list of colliders looked at each step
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

struct RayResult {
  ColliderEntry* collider = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
};

class BulletScene {
 public:
  BulletScene();
  ~BulletScene();
  BulletScene(const BulletScene&) = delete;
  BulletScene& operator=(const BulletScene&) = delete;

  void SetGravity(const glm::vec3& g) { gravity_ = g; }
  const glm::vec3& gravity() const { return gravity_; }

  void Add(RigidBody& body, std::uint64_t seq);
  void Add(Collider& collider, std::uint64_t seq);
  void Remove(Component& c);
  // The component may have been switched on or off (its own switch or its object's).
  void ActivityChanged(const Component& c);

  // Brings Bullet in line with the components' fields and transforms. With `hold_far`, a
  // moving collider without a body keeps its old Bullet pose while no body could meet it
  // this step; queries pass false so that they see every collider where it is.
  void Sync(bool hold_far = true);
  // Off: every collider is placed at every sync (tests compare both ways).
  void SetHoldFar(bool on) { hold_far_ = on; }
  // One simulation step; dynamic bodies' poses go back to their objects.
  void Step(float dt);
  // Pairs touching now, sorted by key. A pair that was touching stays so while Bullet keeps
  // any contact point; a new one needs the shapes to meet.
  void CollectTouches(const PairTracker& tracker, std::vector<Touch>& touches) const;
  bool Raycast(const glm::vec3& origin, const glm::vec3& dir, float max_distance, bool hit_triggers,
               RayResult& out);

  // The object that receives events for a collider: its body's object, else its own.
  static GameObject& Owner(const ColliderEntry& c);
  static glm::vec3 Velocity(const ColliderEntry& c);

 private:
  void SyncBodyActivity(BodyEntry& b);
  void SyncCollider(ColliderEntry& c);
  void SyncColliderActivity(ColliderEntry& c);
  void SyncBody(BodyEntry& b);
  void Detach(ColliderEntry& c);
  void WakeAround(const btCollisionObject& o);
  void Place(ColliderEntry& c, const glm::vec3& p, const glm::quat& q);
  void HoldOrPlace(bool hold);
  bool BodyChangesShape() const;
  void Attach(ColliderEntry& c, ColliderEntry::Role role, BodyEntry* body, bool trigger);
  void RemoveFromWorld(BodyEntry& b);
  void Rebuild(BodyEntry& b);
  BodyEntry* FindBody(ColliderEntry& c) const;
  ColliderEntry* Resolve(const Participant* p, int child, const btVector3& at) const;

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> filter_;

  glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
  // Every entry, looked up by component; never iterated in pointer order.
  std::unordered_map<const Component*, std::unique_ptr<BodyEntry>> body_of_;
  std::unordered_map<const Component*, std::unique_ptr<ColliderEntry>> collider_of_;
  // The entries a step looks at, in creation order: those in Bullet now, and those switched
  // since the last step. The switched-off rest of the scene (most of it) costs nothing.
  std::vector<BodyEntry*> live_bodies_;
  std::vector<ColliderEntry*> live_colliders_;
  bool live_unsorted_ = false;
  // Own colliders without a body whose seen pose differs from Bullet's, in creation order.
  std::vector<ColliderEntry*> unplaced_;
  bool hold_far_ = true;
  float last_dt_ = 0.02f;
  mutable std::vector<TouchCandidate> candidates_;  // reused by CollectTouches
  // Shapes a compound may still point at until the body is rebuilt.
  std::vector<std::unique_ptr<btCollisionShape>> graveyard_;
};

}  // namespace hd::physics
