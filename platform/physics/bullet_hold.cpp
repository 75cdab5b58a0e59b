// Holding back far colliders: most colliders without a body (spinning pickups, patrolling
// enemies) move every step far from any body, and placing each in Bullet every step costs a
// broadphase update and two wake-up queries. Such a collider can only ever meet a body, so
// its Bullet pose may lag for as long as no body could reach it during the step; the step's
// pairs, wake-ups and events are then the same as if it had been placed.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physics/bullet_convert.h"
#include "platform/physics/bullet_scene.h"

namespace hd::physics {

namespace {

// Covers Bullet's contact threshold, its broadphase boxes' growth and the wake-up slack.
constexpr float kSlack = 0.3f;

// Finds any broadphase proxy that belongs to a body or is carried by one.
struct BodyFinder : btBroadphaseAabbCallback {
  bool found = false;
  bool process(const btBroadphaseProxy* proxy) override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const auto* p = static_cast<const Participant*>(o->getUserPointer());
    if (p && p->body) found = true;
    return !found;
  }
};

}  // namespace

// A body whose shape or kind changes this sync gets a new broadphase entry that no box
// taken now describes.
bool BulletScene::BodyChangesShape() const {
  for (const BodyEntry* b : live_bodies_) {
    const RigidBody& rb = *b->body;
    if (!rb.isActiveAndEnabled()) continue;
    const bool same_mass = rb.mass == b->mass || (std::isnan(rb.mass) && std::isnan(b->mass));
    if (b->dirty || !b->in_world || rb.isKinematic != b->kinematic || !same_mass) return true;
  }
  return false;
}

void BulletScene::HoldOrPlace(bool hold) {
  if (unplaced_.empty()) return;
  if (hold && BodyChangesShape()) hold = false;
  if (!hold) {
    for (ColliderEntry* c : unplaced_) Place(*c, c->seen_pos, c->seen_rot);
    unplaced_.clear();
    return;
  }
  // Where each moving body (awake or kinematic) may be during this step: its last broadphase
  // box, its colliders where they are now, grown by two steps of its speed and its own size
  // (turning, and Bullet's boxes growing ahead of a moving body). Resting bodies and carried
  // colliders stay where the broadphase has them; the query below finds those.
  std::vector<HoldBox>& movers = movers_;
  movers.clear();
  for (const BodyEntry* b : live_bodies_) {
    if (!b->in_world || !(b->kinematic || b->rb->isActive())) continue;
    const btBroadphaseProxy* proxy = b->rb->getBroadphaseHandle();
    if (!proxy) continue;
    HoldBox box{proxy->m_aabbMin, proxy->m_aabbMax};
    for (const ColliderEntry* c : b->children) {
      const Bounds bb = c->collider->bounds();
      box.Grow(ToBt(bb.min()), ToBt(bb.max()));
    }
    const float grow = kSlack + 2.0f * b->rb->getLinearVelocity().length() * last_dt_ +
                       ((box.hi - box.lo) * 0.5f).length();
    const btVector3 g(grow, grow, grow);
    movers.push_back({box.lo - g, box.hi + g});
  }
  for (ColliderEntry* c : unplaced_) {
    // Everywhere the collider's broadphase entry is or may have been since the last sync,
    // whichever way it was placed: the shape's sphere at each pose, grown by its size again.
    const btVector3 now = ToBt(c->seen_pos), before = ToBt(c->prev_pos), held = ToBt(c->pos);
    HoldBox reach{now, now};
    reach.Grow(before, before);
    reach.Grow(held, held);
    const float r = 2.0f * c->reach + kSlack;
    reach.lo -= btVector3(r, r, r);
    reach.hi += btVector3(r, r, r);
    bool near = std::any_of(movers.begin(), movers.end(),
                            [&](const HoldBox& m) { return m.Overlaps(reach); });
    if (!near) {
      BodyFinder finder;
      world_.dynamics().getBroadphase()->aabbTest(reach.lo, reach.hi, finder);
      near = finder.found;
    }
    if (near) {
      Place(*c, c->seen_pos, c->seen_rot);
    } else {
      Queue(*c);  // looked at again next sync, until Bullet has its pose
    }
  }
  unplaced_.clear();
}

}  // namespace hd::physics
