// The Bullet scene's registration of bodies and colliders, the order of a sync, and the step.
#include "platform/physics/bullet_scene.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/bullet_convert.h"

namespace hd::physics {

BulletScene::BulletScene() {
  world_.dynamics().setGravity(ToBt(gravity_));
  world_gravity_ = gravity_;
}

BulletScene::~BulletScene() {
  for (auto& [component, c] : collider_of_) {
    if (c->object) world_.dynamics().removeCollisionObject(c->object.get());
  }
  for (auto& [component, b] : body_of_) {
    if (b->in_world) world_.dynamics().removeRigidBody(b->rb.get());
  }
}

// ---------------------------------------------------------------- registration

namespace {
template <class E>
void MakeLive(std::vector<E*>& list, E& e, bool& unsorted) {
  if (e.live) return;
  e.live = true;
  if (!list.empty() && list.back()->seq > e.seq) unsorted = true;
  list.push_back(&e);
}

template <class E>
void DropLive(std::vector<E*>& list, E& e) {
  if (!e.live) return;
  e.live = false;
  std::erase(list, &e);
}

template <class E>
void SortBySeq(std::vector<E*>& list) {
  std::sort(list.begin(), list.end(), [](const E* a, const E* b) { return a->seq < b->seq; });
}
}  // namespace

void BulletScene::Add(RigidBody& body, std::uint64_t seq) {
  auto e = std::make_unique<BodyEntry>();
  e->seq = seq;
  e->body = &body;
  e->tag.body = e.get();
  MakeLive(live_bodies_, *e, live_unsorted_);
  body.transform().Watch(true);
  body_on_transform_[&body.transform()] = e.get();
  body_of_[&body] = std::move(e);
}

void BulletScene::Add(Collider& collider, std::uint64_t seq) {
  auto e = std::make_unique<ColliderEntry>();
  e->seq = seq;
  e->collider = &collider;
  MakeLive(live_colliders_, *e, live_unsorted_);
  Queue(*e);
  auto& on = on_transform_[&collider.transform()];
  if (on.empty()) collider.transform().Watch(true);
  on.push_back(e.get());
  collider_of_[&collider] = std::move(e);
}

void BulletScene::Queue(ColliderEntry& c) {
  if (c.role == ColliderEntry::Role::InBody && c.body) c.body->needs_sync = true;
  if (c.queued) return;
  c.queued = true;
  queued_.push_back(&c);
}

void BulletScene::TransformChanged(const Transform& t) {
  if (auto it = on_transform_.find(&t); it != on_transform_.end()) {
    for (ColliderEntry* c : it->second) Queue(*c);
  }
  if (auto it = body_on_transform_.find(&t); it != body_on_transform_.end())
    it->second->needs_sync = true;
}

void BulletScene::Changed(const Component& c) {
  if (auto it = collider_of_.find(&c); it != collider_of_.end()) {
    Queue(*it->second);
  } else if (auto bt = body_of_.find(&c); bt != body_of_.end()) {
    bt->second->needs_sync = true;
  }
}

void BulletScene::ActivityChanged(const Component& c) {
  if (auto it = collider_of_.find(&c); it != collider_of_.end()) {
    MakeLive(live_colliders_, *it->second, live_unsorted_);
    Queue(*it->second);
  } else if (auto bt = body_of_.find(&c); bt != body_of_.end()) {
    MakeLive(live_bodies_, *bt->second, live_unsorted_);
    bt->second->needs_sync = true;
  }
}

void BulletScene::Remove(Component& c) {
  if (auto it = collider_of_.find(&c); it != collider_of_.end()) {
    ColliderEntry* e = it->second.get();
    Detach(*e);
    if (e->shape) graveyard_.push_back(std::move(e->shape));
    DropLive(live_colliders_, *e);
    if (e->queued) std::erase(queued_, e);
    if (auto on = on_transform_.find(&e->collider->transform()); on != on_transform_.end()) {
      std::erase(on->second, e);
      if (on->second.empty()) {
        e->collider->transform().Watch(false);
        on_transform_.erase(on);
      }
    }
    collider_of_.erase(it);
    return;
  }
  if (auto it = body_of_.find(&c); it != body_of_.end()) {
    BodyEntry* b = it->second.get();
    RemoveFromWorld(*b);
    DropLive(live_bodies_, *b);
    b->body->transform().Watch(false);
    body_on_transform_.erase(&b->body->transform());
    body_of_.erase(it);
  }
}

// ---------------------------------------------------------------- sync

void BulletScene::Sync(bool hold_far) {
  // Bullet hands the world's gravity to every awake body, which SyncBody then sets to the
  // body's own anyway, and to bodies as they are added: only a change needs telling.
  const bool gravity_changed = gravity_ != world_gravity_;
  if (gravity_changed) {
    world_.dynamics().setGravity(ToBt(gravity_));
    world_gravity_ = gravity_;
  }
  const std::uint64_t structure = GameObject::structureVersion();
  const bool all = structure != synced_structure_ || live_unsorted_;
  if (live_unsorted_) {
    SortBySeq(live_bodies_);
    SortBySeq(live_colliders_);
    live_unsorted_ = false;
  }
  for (BodyEntry* b : live_bodies_) SyncBodyActivity(*b);
  // A collider nobody moved or changed would return at once: only the queued ones are looked
  // at, in the same order as the full walk.
  // Whatever is queued from here on waits for the next sync.
  walk_.swap(queued_);
  for (ColliderEntry* c : walk_) c->queued = false;
  if (all) {
    for (ColliderEntry* c : live_colliders_) SyncCollider(*c);
  } else {
    SortBySeq(walk_);
    for (ColliderEntry* c : walk_) {
      if (c->live) SyncCollider(*c);
    }
  }
  walk_.clear();
  synced_structure_ = structure;
  HoldOrPlace(hold_far && hold_far_);
  // What is out of Bullet now stays out of these walks until it is switched again.
  // A body nobody moved, woke or reconfigured would return at once; only a change of the
  // scene's structure or of gravity makes every body look again.
  const bool all_bodies = all || gravity_changed;
  std::erase_if(live_bodies_, [this, all_bodies](BodyEntry* b) {
    if (all_bodies || b->needs_sync || b->dirty) {
      b->needs_sync = false;
      SyncBody(*b);
    }
    if (b->in_world) return false;
    b->live = false;
    return true;
  });
  std::erase_if(live_colliders_, [this](ColliderEntry* c) {
    if (c->role == ColliderEntry::Role::Own) SyncColliderActivity(*c);
    if (c->role != ColliderEntry::Role::None) return false;
    c->live = false;
    return true;
  });
  graveyard_.clear();
}

// ---------------------------------------------------------------- step

void BulletScene::Step(float dt) {
  last_dt_ = dt;
  MarkResting();
  world_.dynamics().stepSimulation(dt, 0);  // exactly one step of dt
  for (BodyEntry* b : live_bodies_) {
    if (!b->in_world) continue;
    btRigidBody& r = *b->rb;
    RigidBody& rb = *b->body;
    rb.StoreSimulatedVelocity(ToGlm(r.getLinearVelocity()), ToGlm(r.getAngularVelocity()));
    if (b->kinematic) continue;
    if (!r.isActive()) continue;  // asleep: Bullet left it where the object already is
    b->needs_sync = true;
    const btVector3 lf = r.getLinearFactor(), af = r.getAngularFactor();
    if (lf.isZero() && af.isZero()) {
      r.setWorldTransform(Pose(b->pos, b->rot));  // held in place: no drift from rounding
      continue;
    }
    const btTransform& t = r.getWorldTransform();
    rb.transform().SetPosition(ToGlm(t.getOrigin()));
    rb.transform().SetRotation(ToGlm(t.getRotation()));
    b->pos = rb.transform().position();
    b->rot = rb.transform().rotation();
  }
}

GameObject& BulletScene::Owner(const ColliderEntry& c) {
  return c.body ? c.body->body->gameObject() : c.collider->gameObject();
}

glm::vec3 BulletScene::Velocity(const ColliderEntry& c) {
  if (!c.body || !c.body->rb || !c.body->in_world) return glm::vec3(0.0f);
  return ToGlm(c.body->rb->getLinearVelocity());
}

}  // namespace hd::physics
