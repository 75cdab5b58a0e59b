// Ray casts against every collider, triggers optionally.
#include <algorithm>
#include <cmath>

#include "platform/physics/bullet_convert.h"
#include "platform/physics/bullet_scene.h"

namespace hd::physics {

namespace {

// Rays longer than this are cut to it.
constexpr float kLongestRay = 1e6f;

class ClosestRay : public btCollisionWorld::RayResultCallback {
 public:
  explicit ClosestRay(bool hit_triggers) : hit_triggers_(hit_triggers) {}

  // An object with no participant is passed over. A body's compound has no collider of its own in
  // its participant, so it passes even when triggers are left out.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* p = static_cast<const Participant*>(
        static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
    if (!p) return false;
    return hit_triggers_ || !p->collider || !p->collider->trigger;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    // Storing and returning the fraction shortens the ray, so Bullet reports only nearer hits
    // after this one and the last stored is the closest.
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    // For a compound this index is the child's place in it. Without shape info, -1 leaves Resolve
    // to find the collider another way.
    child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    normal = normal_in_world
                 ? r.m_hitNormalLocal
                 : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }

  int child = -1;
  btVector3 normal{0, 0, 0};

 private:
  bool hit_triggers_;
};

}  // namespace

bool BulletScene::Raycast(const glm::vec3& origin, const glm::vec3& dir, float max_distance,
                          bool hit_triggers, RayResult& out) {
  const float len = glm::length(dir);
  // Written as negated comparisons so that NaN is rejected along with zero and negative values.
  if (!(len > 0.0f) || !std::isfinite(len) || !(max_distance > 0.0f)) return false;
  const float reach = std::min(max_distance, kLongestRay);
  const glm::vec3 unit = dir / len;
  Sync(false);  // a ray may hit any collider, however far from bodies
  // The ray test picks its candidates by broadphase box, so the boxes are refreshed after the sync
  // and before the ray.
  world_.dynamics().updateAabbs();
  const btVector3 from = ToBt(origin), to = ToBt(origin + unit * reach);
  ClosestRay ray(hit_triggers);
  world_.dynamics().rayTest(from, to, ray);
  if (!ray.hasHit()) return false;
  const auto* p = static_cast<const Participant*>(ray.m_collisionObject->getUserPointer());
  const btVector3 at = from.lerp(to, ray.m_closestHitFraction);
  bool guessed = false;
  // The hit point matters only when the child index settles nothing; no result is kept between
  // casts, so the guessed flag goes unread.
  out.collider = Resolve(p, ray.child, at, guessed);
  if (!out.collider) return false;
  out.point = ToGlm(at);
  out.normal = glm::normalize(ToGlm(ray.normal));
  // With a reach of 10 and a fraction of 0.25 this is 2.5, whatever the length of dir.
  out.distance = reach * ray.m_closestHitFraction;
  return true;
}

}  // namespace hd::physics
