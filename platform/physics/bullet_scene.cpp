#include "platform/physics/bullet_scene.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/bullet_convert.h"
#include "platform/core/reflect.h"
#include "platform/core/transform.h"

namespace hd::physics {

namespace {

// Bullet's default box margin, lowered for boxes thinner than it so the margin stays inside.
constexpr float kBoxMargin = 0.04f;
// Below these speeds (units/s, rad/s) for Bullet's two seconds a dynamic body falls asleep.
constexpr float kSleepLinear = 0.3f;
constexpr float kSleepAngular = 0.3f;

class PairFilter : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const auto* a = static_cast<const Participant*>(
        static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
    const auto* b = static_cast<const Participant*>(
        static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
    if (!a || !b) return false;
    if (!a->body && !b->body) return false;  // a pair needs a body
    return a->body != b->body;               // a body never meets itself
  }
};

std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s) {
  if (s.kind == ColliderShape::Kind::Box) {
    auto box = std::make_unique<btBoxShape>(ToBt(s.half_extents));
    const float thinnest = std::min({s.half_extents.x, s.half_extents.y, s.half_extents.z});
    box->setMargin(std::min(kBoxMargin, thinnest));
    return box;
  }
  const float h = s.half_height * 2.0f;
  switch (s.axis) {
    case 0:
      return std::make_unique<btCapsuleShapeX>(s.radius, h);
    case 2:
      return std::make_unique<btCapsuleShapeZ>(s.radius, h);
    default:
      return std::make_unique<btCapsuleShape>(s.radius, h);
  }
}

btTransform ColliderPose(const Collider& c) {
  return Pose(c.worldCenter(), c.worldRotation());
}

std::string TypeName(const Component& c) {
  return c.type() ? c.type()->name : std::string("component");
}

btVector3 Axes(bool fx, bool fy, bool fz) {
  return {fx ? 0.0f : 1.0f, fy ? 0.0f : 1.0f, fz ? 0.0f : 1.0f};
}

}  // namespace

BulletScene::BulletScene()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get())),
      filter_(std::make_unique<PairFilter>()) {
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  world_->getDispatchInfo().m_deterministicOverlappingPairs = true;
  // Static objects sleep and get their boxes updated only when they move.
  world_->setForceUpdateAllAabbs(false);
  world_->setGravity(ToBt(gravity_));
}

BulletScene::~BulletScene() {
  for (auto& [component, c] : collider_of_) {
    if (c->object) world_->removeCollisionObject(c->object.get());
  }
  for (auto& [component, b] : body_of_) {
    if (b->in_world) world_->removeRigidBody(b->rb.get());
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
  body_of_[&body] = std::move(e);
}

void BulletScene::Add(Collider& collider, std::uint64_t seq) {
  auto e = std::make_unique<ColliderEntry>();
  e->seq = seq;
  e->collider = &collider;
  MakeLive(live_colliders_, *e, live_unsorted_);
  collider_of_[&collider] = std::move(e);
}

void BulletScene::ActivityChanged(const Component& c) {
  if (auto it = collider_of_.find(&c); it != collider_of_.end()) {
    MakeLive(live_colliders_, *it->second, live_unsorted_);
  } else if (auto bt = body_of_.find(&c); bt != body_of_.end()) {
    MakeLive(live_bodies_, *bt->second, live_unsorted_);
  }
}

void BulletScene::Remove(Component& c) {
  if (auto it = collider_of_.find(&c); it != collider_of_.end()) {
    ColliderEntry* e = it->second.get();
    Detach(*e);
    if (e->shape) graveyard_.push_back(std::move(e->shape));
    DropLive(live_colliders_, *e);
    collider_of_.erase(it);
    return;
  }
  if (auto it = body_of_.find(&c); it != body_of_.end()) {
    BodyEntry* b = it->second.get();
    RemoveFromWorld(*b);
    DropLive(live_bodies_, *b);
    body_of_.erase(it);
  }
}

// ---------------------------------------------------------------- sync

void BulletScene::Sync(bool hold_far) {
  world_->setGravity(ToBt(gravity_));
  if (live_unsorted_) {
    SortBySeq(live_bodies_);
    SortBySeq(live_colliders_);
    live_unsorted_ = false;
  }
  for (BodyEntry* b : live_bodies_) SyncBodyActivity(*b);
  for (ColliderEntry* c : live_colliders_) SyncCollider(*c);
  HoldOrPlace(hold_far && hold_far_);
  for (BodyEntry* b : live_bodies_) SyncBody(*b);
  for (ColliderEntry* c : live_colliders_) SyncColliderActivity(*c);
  graveyard_.clear();
  // What is out of Bullet now stays out of these walks until it is switched again.
  std::erase_if(live_colliders_, [](ColliderEntry* c) {
    if (c->role != ColliderEntry::Role::None) return false;
    c->live = false;
    return true;
  });
  std::erase_if(live_bodies_, [](BodyEntry* b) {
    if (b->in_world) return false;
    b->live = false;
    return true;
  });
}

void BulletScene::SyncBodyActivity(BodyEntry& b) {
  const bool want = b.body->isActiveAndEnabled();
  if (want && !b.in_world) b.dirty = true;
  if (!want && b.in_world) RemoveFromWorld(b);
}

BodyEntry* BulletScene::FindBody(ColliderEntry& c) const {
  // The answer depends only on activity, parents and components, which rarely change.
  const std::uint64_t version = GameObject::structureVersion();
  if (c.body_version == version) return c.found_body;
  BodyEntry* found = nullptr;
  if (RigidBody* rb = c.collider->attachedRigidBody()) {
    auto it = body_of_.find(rb);
    if (it != body_of_.end()) found = it->second.get();
  }
  c.found_body = found;
  c.body_version = version;
  return found;
}

void BulletScene::SyncCollider(ColliderEntry& c) {
  Collider& col = *c.collider;
  if (!col.isActiveAndEnabled()) {
    Detach(c);
    return;
  }
  BodyEntry* body = FindBody(c);
  const bool trigger = col.isTrigger;
  const std::uint64_t version = col.transform().worldVersion();
  const glm::vec4 fields = col.ShapeFields();
  // Nothing it depends on changed since the last sync left it in place: the usual case.
  const bool placed = c.role == ColliderEntry::Role::InBody ||
                      (c.body || (c.seen_pos == c.pos && c.seen_rot == c.rot));
  if (c.role != ColliderEntry::Role::None && placed && body == c.body && trigger == c.trigger &&
      version == c.seen_version && col.center == c.seen_center && fields == c.seen_fields)
    return;
  c.seen_version = version;
  c.seen_center = col.center;
  c.seen_fields = fields;
  if (!c.warned) {
    if (std::string problem = col.ShapeProblem(); !problem.empty()) {
      LogWarning(TypeName(col) + " on '" + col.ObjectPath() + "': " + problem +
                 "; using the nearest usable size");
      c.warned = true;
    }
  }
  const auto role = trigger || !body ? ColliderEntry::Role::Own : ColliderEntry::Role::InBody;
  const ColliderShape shape = col.WorldShape();
  const bool reshaped = !c.has_shape || !(shape == c.shape_desc);
  if (reshaped || role != c.role || body != c.body || trigger != c.trigger) {
    Detach(c);
    if (reshaped) {
      if (c.shape) graveyard_.push_back(std::move(c.shape));
      c.shape = MakeShape(shape);
      btVector3 sphere_center;
      btScalar sphere_radius = 0.0f;
      c.shape->getBoundingSphere(sphere_center, sphere_radius);
      c.reach = sphere_radius + sphere_center.length();
      c.shape_desc = shape;
      c.has_shape = true;
    }
    Attach(c, role, body, trigger);
    return;
  }
  if (role == ColliderEntry::Role::Own) {
    const glm::vec3 p = col.worldCenter();
    const glm::quat q = col.worldRotation();
    if (c.body) {  // a carried one moves with an awake body
      if (p != c.pos || q != c.rot) {
        c.object->setWorldTransform(Pose(p, q));
        c.pos = p;
        c.rot = q;
        c.awake_steps = 1;
        world_->updateSingleAabb(c.object.get());
      }
      return;
    }
    c.moved = p != c.seen_pos || q != c.seen_rot;
    c.prev_pos = c.seen_pos;
    c.seen_pos = p;
    c.seen_rot = q;
    if (c.moved || p != c.pos || q != c.rot) unplaced_.push_back(&c);
  }
}

void BulletScene::Place(ColliderEntry& c, const glm::vec3& p, const glm::quat& q) {
  WakeAround(*c.object);
  c.object->setWorldTransform(Pose(p, q));
  c.pos = p;
  c.rot = q;
  if (c.moved) c.awake_steps = 1;
  world_->updateSingleAabb(c.object.get());
  WakeAround(*c.object);
}

// Bullet skips a pair when both of its objects sleep. A collider of its own sleeps with its
// body (or always, without one), except for the step after it appears or moves, so that it
// meets whatever it now overlaps even when that is asleep too.
void BulletScene::SyncColliderActivity(ColliderEntry& c) {
  if (c.role != ColliderEntry::Role::Own || !c.object) return;
  bool awake = c.awake_steps > 0;
  if (awake) --c.awake_steps;
  if (c.body && c.body->in_world && c.body->rb) {
    if (c.body->kinematic) {
      c.object->forceActivationState(DISABLE_DEACTIVATION);
      return;
    }
    awake = awake || c.body->rb->isActive();
  }
  c.object->forceActivationState(awake ? ACTIVE_TAG : ISLAND_SLEEPING);
}

// Bullet leaves a sleeping body asleep when what holds it up goes away or moves, so every
// dynamic body around such an object is woken to find out.
void BulletScene::WakeAround(const btCollisionObject& o) {
  struct Waker : btBroadphaseAabbCallback {
    const btCollisionObject* self = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
      auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (other == self) return true;
      if (auto* rb = btRigidBody::upcast(other); rb && !rb->isStaticOrKinematicObject())
        rb->activate();
      return true;
    }
  } waker;
  const btBroadphaseProxy* proxy = o.getBroadphaseHandle();
  if (!proxy) return;
  waker.self = &o;
  const btVector3 slack(0.05f, 0.05f, 0.05f);
  world_->getBroadphase()->aabbTest(proxy->m_aabbMin - slack, proxy->m_aabbMax + slack, waker);
}

void BulletScene::Detach(ColliderEntry& c) {
  if (c.role == ColliderEntry::Role::Own && c.object) {
    WakeAround(*c.object);
    world_->removeCollisionObject(c.object.get());
    c.object.reset();
  } else if (c.role == ColliderEntry::Role::InBody && c.body) {
    std::erase(c.body->children, &c);
    c.body->dirty = true;
  }
  c.role = ColliderEntry::Role::None;
  c.body = nullptr;
}

void BulletScene::Attach(ColliderEntry& c, ColliderEntry::Role role, BodyEntry* body,
                         bool trigger) {
  c.role = role;
  c.body = body;
  c.trigger = trigger;
  c.tag = {&c, body};
  if (role == ColliderEntry::Role::InBody) {
    auto at = std::find_if(body->children.begin(), body->children.end(),
                           [&](const ColliderEntry* o) { return o->seq > c.seq; });
    body->children.insert(at, &c);
    body->dirty = true;
    return;
  }
  c.pos = c.collider->worldCenter();
  c.rot = c.collider->worldRotation();
  c.seen_pos = c.prev_pos = c.pos;
  c.seen_rot = c.rot;
  c.object = std::make_unique<btCollisionObject>();
  c.object->setCollisionShape(c.shape.get());
  c.object->setWorldTransform(Pose(c.pos, c.rot));
  c.object->setInterpolationWorldTransform(c.object->getWorldTransform());
  c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                              (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
  c.object->setUserPointer(&c.tag);
  c.awake_steps = 1;  // SyncColliderActivity decides from the next step on
  c.object->forceActivationState(ACTIVE_TAG);
  world_->addCollisionObject(c.object.get());
}

void BulletScene::RemoveFromWorld(BodyEntry& b) {
  if (b.in_world) {
    WakeAround(*b.rb);
    world_->removeRigidBody(b.rb.get());
  }
  b.in_world = false;
  b.dirty = true;
  // Every collider in Bullet is in the live list.
  for (ColliderEntry* c : live_colliders_) {
    if (c->body == &b) Detach(*c);
  }
  b.children.clear();
}

void BulletScene::Rebuild(BodyEntry& b) {
  RigidBody& rb = *b.body;
  const bool kinematic = rb.isKinematic;
  float mass = rb.mass;
  if (!std::isfinite(mass) || mass <= 0.0f) {
    if (!b.warned) {
      LogWarning(TypeName(rb) + " on '" + rb.gameObject().name() + "': mass " +
                 std::to_string(rb.mass) + " must be positive; using 1");
      b.warned = true;
    }
    mass = 1.0f;
  }
  if (b.in_world) world_->removeRigidBody(b.rb.get());

  const glm::vec3 pos = rb.transform().position();
  const glm::quat rot = rb.transform().rotation();
  const btTransform pose = Pose(pos, rot);
  const btTransform to_local = pose.inverse();
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
  for (ColliderEntry* c : b.children) {
    compound->addChildShape(to_local * ColliderPose(*c->collider), c->shape.get());
    c->pose_version = 0;  // SyncBody compares afresh against the new compound
  }
  btVector3 inertia(0, 0, 0);
  if (!kinematic && compound->getNumChildShapes() > 0)
    compound->calculateLocalInertia(mass, inertia);
  const float bullet_mass = kinematic ? 0.0f : mass;

  const bool fresh = !b.rb;
  if (fresh) {
    btRigidBody::btRigidBodyConstructionInfo info(bullet_mass, nullptr, compound.get(), inertia);
    b.rb = std::make_unique<btRigidBody>(info);
  } else {
    b.rb->setCollisionShape(compound.get());
    b.rb->setMassProps(bullet_mass, inertia);
  }
  if (b.compound) graveyard_.emplace_back(std::move(b.compound));
  b.compound = std::move(compound);

  int flags = b.rb->getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  b.rb->setCollisionFlags(flags);
  if (fresh || !b.in_world || kinematic != b.kinematic) {
    // A switch of kind or a return to the world starts from rest at the object's pose.
    b.rb->setWorldTransform(pose);
    b.rb->setInterpolationWorldTransform(pose);
    b.rb->setLinearVelocity(btVector3(0, 0, 0));
    b.rb->setAngularVelocity(btVector3(0, 0, 0));
    b.pos = pos;
    b.rot = rot;
    b.has_pose = true;
  }
  b.rb->updateInertiaTensor();
  b.rb->setUserPointer(&b.tag);
  // Game code moves kinematic bodies every step. A dynamic body that has come to rest may
  // sleep; Bullet wakes it when an awake body touches it, and the sync wakes it when game
  // code moves it, pushes it or changes how it moves.
  if (kinematic) {
    b.rb->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    b.rb->forceActivationState(ACTIVE_TAG);
    b.rb->setDeactivationTime(0.0f);
    b.rb->setSleepingThresholds(kSleepLinear, kSleepAngular);
  }
  world_->addRigidBody(b.rb.get());
  b.in_world = true;
  b.dirty = false;
  b.kinematic = kinematic;
  b.mass = rb.mass;  // as written, to notice the next change
}

void BulletScene::SyncBody(BodyEntry& b) {
  RigidBody& rb = *b.body;
  if (!rb.isActiveAndEnabled()) return;
  const bool same_mass = rb.mass == b.mass || (std::isnan(rb.mass) && std::isnan(b.mass));
  if (b.dirty || rb.isKinematic != b.kinematic || !same_mass) Rebuild(b);
  btRigidBody& r = *b.rb;
  const std::uint64_t version = rb.transform().worldVersion();
  // A resting body nobody moved, pushed or reconfigured has nothing to take in; its colliders
  // are checked below like any body's.
  bool still = !b.kinematic && !r.isActive() && version == b.seen_version && !rb.HasRequests() &&
               rb.constraints == b.seen_constraints && rb.useGravity == b.seen_use_gravity &&
               (rb.useGravity ? ToBt(gravity_) : btVector3(0, 0, 0)) == b.body_gravity;
  if (still) {
    for (const ColliderEntry* ce : b.children) {
      if (ce->collider->transform().worldVersion() != ce->pose_version ||
          ce->collider->center != ce->pose_center) {
        still = false;
        break;
      }
    }
  }
  if (still) return;
  b.seen_version = version;
  b.seen_constraints = rb.constraints;
  b.seen_use_gravity = rb.useGravity;

  // Game code may have moved the object: a kinematic body follows (Bullet derives its
  // velocity from the move), a dynamic one is put there keeping its velocity.
  bool wake = false;
  const glm::vec3 pos = rb.transform().position();
  const glm::quat rot = rb.transform().rotation();
  if (!b.has_pose || pos != b.pos || rot != b.rot) {
    r.setWorldTransform(Pose(pos, rot));
    if (!b.kinematic) r.setInterpolationWorldTransform(r.getWorldTransform());
    b.pos = pos;
    b.rot = rot;
    b.has_pose = true;
    wake = true;
  }

  // Colliders on children may have moved relative to the body.
  const btTransform to_local = r.getWorldTransform().inverse();
  bool moved = false;
  for (int i = 0; i < static_cast<int>(b.children.size()); ++i) {
    ColliderEntry& ce = *b.children[i];
    // Unchanged since the last look when neither the collider's object (nor anything above
    // it, the body included) moved nor its centre changed: a resting body skips the maths.
    const std::uint64_t version = ce.collider->transform().worldVersion();
    if (version == ce.pose_version && ce.collider->center == ce.pose_center) continue;
    ce.pose_version = version;
    ce.pose_center = ce.collider->center;
    const btTransform local = to_local * ColliderPose(*ce.collider);
    const btTransform& now = b.compound->getChildTransform(i);
    if (!(local.getOrigin() - now.getOrigin()).fuzzyZero() ||
        std::abs(local.getRotation().dot(now.getRotation())) < 1.0f - 1e-6f) {
      b.compound->updateChildTransform(i, local, false);
      moved = true;
    }
  }
  if (moved) {
    b.compound->recalculateLocalAabb();
    wake = true;
  }

  const RigidBodyConstraints& k = rb.constraints;
  const btVector3 lin = Axes(k.freezePositionX, k.freezePositionY, k.freezePositionZ);
  const btVector3 ang = Axes(k.freezeRotationX, k.freezeRotationY, k.freezeRotationZ);
  if (lin != b.linear_factor || ang != b.angular_factor) wake = true;
  b.linear_factor = lin;
  b.angular_factor = ang;
  r.setLinearFactor(lin);
  r.setAngularFactor(ang);
  if (b.kinematic) {
    rb.TakePendingForce();
    glm::vec3 ignored_l, ignored_a;
    rb.TakeVelocityRequest(ignored_l, ignored_a);
    return;
  }
  glm::vec3 v, w;
  if (rb.TakeVelocityRequest(v, w)) {
    r.setLinearVelocity(ToBt(v));
    r.setAngularVelocity(ToBt(w));
    wake = true;
  }
  // A frozen axis keeps no speed along it.
  r.setLinearVelocity(r.getLinearVelocity() * lin);
  r.setAngularVelocity(r.getAngularVelocity() * ang);
  const btVector3 g = rb.useGravity ? ToBt(gravity_) : btVector3(0, 0, 0);
  if (g != b.body_gravity) wake = true;
  b.body_gravity = g;
  r.setGravity(g);
  const glm::vec3 f = rb.TakePendingForce();
  if (f != glm::vec3(0.0f)) {
    r.applyCentralForce(ToBt(f));
    wake = true;
  }
  if (wake) r.activate();
}

// ---------------------------------------------------------------- step

void BulletScene::Step(float dt) {
  last_dt_ = dt;
  world_->stepSimulation(dt, 0);  // exactly one step of dt
  for (BodyEntry* b : live_bodies_) {
    if (!b->in_world) continue;
    btRigidBody& r = *b->rb;
    RigidBody& rb = *b->body;
    rb.StoreSimulatedVelocity(ToGlm(r.getLinearVelocity()), ToGlm(r.getAngularVelocity()));
    if (b->kinematic) continue;
    if (!r.isActive()) continue;  // asleep: Bullet left it where the object already is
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
