#include "platform/physics/bullet_world.h"

#include "platform/physics/bullet_entries.h"

namespace hd::physics {

namespace {

// A pair needs a body, and a body never meets itself. Bullet's default groups would also
// drop kinematic-versus-static and kinematic-versus-kinematic pairs.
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

// Bullet predicts every dynamic body's motion at the start of a step, asleep or not. A sleeping
// body has no velocity, and what the prediction writes (the body's interpolation pose) is read
// only for awake bodies and written again at the next step that finds it awake; skipping the
// sleepers leaves every result the same, and most of a level's bodies are asleep.
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void predictUnconstraintMotion(btScalar time_step) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (body->isStaticOrKinematicObject() || body->getActivationState() == ISLAND_SLEEPING)
        continue;
      body->applyDamping(time_step);
      body->predictIntegratedTransform(time_step, body->getInterpolationWorldTransform());
    }
  }
};

}  // namespace

BulletWorld::BulletWorld()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                             config_.get())),
      filter_(std::make_unique<PairFilter>()) {
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  world_->getDispatchInfo().m_deterministicOverlappingPairs = true;
  // Static objects sleep and get their boxes updated only when they move.
  world_->setForceUpdateAllAabbs(false);
}

BulletWorld::~BulletWorld() = default;

// Bullet leaves a sleeping body asleep when what holds it up goes away or moves, so every
// dynamic body around such an object is woken to find out.
void BulletWorld::WakeAround(const btCollisionObject& o) const {
  struct Waker : btBroadphaseAabbCallback {
    const btCollisionObject* self = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
      auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (other == self) return true;
      if (auto* rb = btRigidBody::upcast(other); rb && !rb->isStaticOrKinematicObject()) {
        rb->activate();
        if (auto* p = static_cast<Participant*>(rb->getUserPointer()); p && p->body)
          p->body->needs_sync = true;  // the scene's next sync takes it in
      }
      return true;
    }
  } waker;
  const btBroadphaseProxy* proxy = o.getBroadphaseHandle();
  if (!proxy) return;
  waker.self = &o;
  const btVector3 slack(0.05f, 0.05f, 0.05f);
  world_->getBroadphase()->aabbTest(proxy->m_aabbMin - slack, proxy->m_aabbMax + slack, waker);
}

}  // namespace hd::physics
