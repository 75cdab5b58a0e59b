#pragma once
// Inside the physics world: the Bullet world and the objects it is built from, with the pair
// filter that replaces Bullet's default groups. Only the physics sources include this header.
#include <memory>

#include <btBulletDynamicsCommon.h>

namespace hd::physics {

class BulletWorld {
 public:
  BulletWorld();
  ~BulletWorld();
  BulletWorld(const BulletWorld&) = delete;
  BulletWorld& operator=(const BulletWorld&) = delete;

  btDiscreteDynamicsWorld& dynamics() const { return *world_; }
  btCollisionDispatcher& dispatcher() const { return *dispatcher_; }
  // Wakes every dynamic body whose broadphase box is near the object's.
  void WakeAround(const btCollisionObject& o) const;

 private:
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
};

}  // namespace hd::physics
