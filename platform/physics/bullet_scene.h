#pragma once
// Inside the physics world: the Bullet objects behind the rigid bodies and colliders. Only the
// physics sources include this header; nothing outside platform/physics sees Bullet.
//
// The work is spread by job: registration, the sync's order and the step (bullet_scene.cpp);
// colliders' sync (bullet_collider_sync.cpp); bodies' sync (bullet_body_sync.cpp) and their
// rebuilding on a change of shape, mass or kind (bullet_body_build.cpp); far colliders held
// back (bullet_hold.cpp); touches after a step (bullet_touches.cpp); rays (bullet_raycast.cpp).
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

#include <glm/glm.hpp>

#include "platform/physics/bullet_entries.h"
#include "platform/physics/bullet_world.h"

namespace hd {
class Transform;
}

namespace hd::physics {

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
  // The colliders or the body on this transform's object may have moved.
  void TransformChanged(const Transform& t);
  // A collider's or a body's fields changed through its setters.
  void Changed(const Component& c);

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
  void Queue(ColliderEntry& c);
  void SyncCollider(ColliderEntry& c);
  void SyncColliderActivity(ColliderEntry& c);
  void SyncBody(BodyEntry& b);
  void Detach(ColliderEntry& c);
  void Place(ColliderEntry& c, const glm::vec3& p, const glm::quat& q);
  void HoldOrPlace(bool hold);
  bool BodyChangesShape() const;
  void Attach(ColliderEntry& c, ColliderEntry::Role role, BodyEntry* body, bool trigger);
  void RemoveFromWorld(BodyEntry& b);
  void Rebuild(BodyEntry& b);
  BodyEntry* FindBody(ColliderEntry& c) const;
  ColliderEntry* Resolve(const Participant* p, int child, const btVector3& at, bool& guessed) const;
  void MarkResting();

  BulletWorld world_;  // first in, last out: every Bullet object below lives in it

  glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
  glm::vec3 world_gravity_{0.0f};  // as last given to Bullet's world
  // Every entry, looked up by component; never iterated in pointer order.
  std::unordered_map<const Component*, std::unique_ptr<BodyEntry>> body_of_;
  std::unordered_map<const Component*, std::unique_ptr<ColliderEntry>> collider_of_;
  // The entries a step looks at, in creation order: those in Bullet now, and those switched
  // since the last step. The switched-off rest of the scene (most of it) costs nothing.
  std::vector<BodyEntry*> live_bodies_;
  std::vector<ColliderEntry*> live_colliders_;
  bool live_unsorted_ = false;
  // Colliders whose setters ran, whose objects moved or that Bullet has not caught up with
  // yet. A sync looks at these only, unless the scene's structure changed since the last
  // one (activity, parents, components: what FindBody depends on), when it looks at all.
  std::vector<ColliderEntry*> queued_;
  std::vector<ColliderEntry*> walk_;  // the queue a sync is working through
  std::unordered_map<const Transform*, std::vector<ColliderEntry*>> on_transform_;
  std::unordered_map<const Transform*, BodyEntry*> body_on_transform_;
  std::uint64_t synced_structure_ = 0;
  // Own colliders without a body whose seen pose differs from Bullet's, in creation order.
  std::vector<ColliderEntry*> unplaced_;
  bool hold_far_ = true;
  float last_dt_ = 0.02f;
  mutable std::vector<TouchCandidate> candidates_;  // reused by CollectTouches
  // Each contact manifold's best points as the last CollectTouches found them (orders counted
  // from the manifold's first point), by the manifold's index in Bullet's list (no manifold
  // where none was kept). A manifold whose two objects were
  // both asleep through a step's collision detection is left alone by Bullet, so its points
  // are taken from here while nothing was attached, detached or rebuilt since.
  struct ManifoldMemo {
    const btPersistentManifold* manifold = nullptr;
    const btCollisionObject* a = nullptr;
    const btCollisionObject* b = nullptr;
    std::uint32_t begin = 0, count = 0;  // in memo_found_
    std::size_t accepted = 0;            // points that stood for a pair
    bool resting = false;                // both objects asleep for this step's detection
  };
  mutable std::vector<ManifoldMemo> memo_, next_memo_;
  mutable std::vector<TouchCandidate> memo_found_, next_found_;
  std::uint64_t layout_ = 1;  // moves with every attach, detach and rebuild
  mutable std::uint64_t memo_layout_ = 0;
  std::vector<HoldBox> movers_;  // reused by HoldOrPlace
  // Shapes a compound may still point at until the body is rebuilt.
  std::vector<std::unique_ptr<btCollisionShape>> graveyard_;
};

}  // namespace hd::physics
