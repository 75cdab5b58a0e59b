#include "platform/physics/physics_world.h"

#include <vector>

#include "platform/core/game_object.h"
#include "platform/physics/bullet_scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact.h"
#include "platform/physics/pair_tracker.h"
#include "platform/physics/rigid_body.h"
#include "platform/core/reflect.h"

namespace hd {

namespace {

// One side of a pair as the events need it. Removals wait for the end of the frame, so the
// pointers hold through the step; a handler that runs earlier in the same step may switch
// things off, which delivery checks.
struct Side {
  Collider* collider = nullptr;
  GameObject* owner = nullptr;  // its body's object, else its own
  glm::vec3 velocity{0.0f};
};

struct PendingEvent {
  physics::PairEvent event;
  Side lo, hi;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  // from hi toward lo
};

// Whether a behaviour of the collider's object or, when the collider sits on a child of its
// body, of the body's object declares the hook. Most touching pairs have none to go to.
bool Wanted(const Side& s, BehaviourHook hook) {
  GameObject& own = s.collider->gameObject();
  std::uint8_t hooks = own.behaviourHooks();
  if (s.owner != &own) hooks |= s.owner->behaviourHooks();
  return (hooks & hook) != 0;
}

// Those behaviours, into `out` (whose room is kept: this runs for every delivered event).
void Receivers(const Side& s, BehaviourHook hook, std::vector<Ref<Behaviour>>& out) {
  out.clear();
  auto collect = [&out, hook](GameObject& o) {
    for (const auto& c : o.components()) {
      if (auto* b = detail::ComponentCast<Behaviour>(c.get()); b && b->Handles(hook))
        out.emplace_back(b);
    }
  };
  GameObject& own = s.collider->gameObject();
  collect(own);
  if (s.owner != &own) collect(*s.owner);
}

bool Listening(const Ref<Behaviour>& b) {
  return b && b->created() && b->isActiveAndEnabled();
}

// Handlers never deliver events themselves, so one receiver list serves every delivery.
void DeliverTrigger(const Side& to, const Side& other, std::vector<Ref<Behaviour>>& receivers) {
  if (!Wanted(to, kHookTriggerEntry)) return;
  Receivers(to, kHookTriggerEntry, receivers);
  for (auto& b : receivers) {
    if (Listening(b)) b->OnTriggerEntry(*other.collider);
  }
}

void DeliverContact(const Side& to, const Side& other, const PendingEvent& e, float sign,
                    std::vector<Ref<Behaviour>>& receivers) {
  const bool start = e.event == physics::PairEvent::ContactStart;
  const BehaviourHook hook = start ? kHookContactStart : kHookContactStay;
  if (!Wanted(to, hook)) return;
  Receivers(to, hook, receivers);
  Contact contact;
  contact.collider = other.collider;
  contact.gameObject = other.owner;
  contact.point = e.point;
  contact.normal = e.normal * sign;
  contact.relativeVelocity = to.velocity - other.velocity;
  for (auto& b : receivers) {
    if (!Listening(b)) continue;
    if (start) {
      b->OnContactStart(contact);
    } else {
      b->OnContactStay(contact);
    }
  }
}

}  // namespace

struct PhysicsWorld::Impl {
  physics::BulletScene scene;
  physics::PairTracker tracker;
  std::int64_t steps = 0;
  // Per-step buffers, kept to save their allocations.
  std::vector<physics::Touch> touches;
  std::vector<physics::PairKey> keys;
  std::vector<PendingEvent> events;
  std::vector<physics::PairTracker::Fired> fired;
  std::vector<Ref<Behaviour>> receivers;
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(const glm::vec3& g) {
  impl_->scene.SetGravity(g);
}
glm::vec3 PhysicsWorld::gravity() const {
  return impl_->scene.gravity();
}
std::int64_t PhysicsWorld::stepCount() const {
  return impl_->steps;
}
std::size_t PhysicsWorld::touchingPairCount() const {
  return impl_->tracker.size();
}
void PhysicsWorld::SetHoldFarColliders(bool on) {
  impl_->scene.SetHoldFar(on);
}

namespace {
bool IsPhysics(Component& c) {
  return detail::ComponentCast<Collider>(&c) || detail::ComponentCast<RigidBody>(&c);
}
}  // namespace

void PhysicsWorld::ComponentAdded(Component& c) {
  if (auto* rb = detail::ComponentCast<RigidBody>(&c)) {
    impl_->scene.Add(*rb, rb->creationOrder());
  } else if (auto* col = detail::ComponentCast<Collider>(&c)) {
    impl_->scene.Add(*col, col->creationOrder());
  }
}

void PhysicsWorld::ComponentRemoved(Component& c) {
  if (IsPhysics(c)) impl_->scene.Remove(c);
}

void PhysicsWorld::ComponentActivityChanged(Component& c) {
  if (IsPhysics(c)) impl_->scene.ActivityChanged(c);
}

void PhysicsWorld::TransformChanged(Transform& t) {
  impl_->scene.TransformChanged(t);
}

void PhysicsWorld::ComponentChanged(Component& c) {
  if (IsPhysics(c)) impl_->scene.Changed(c);
}

void PhysicsWorld::PhysicsStep(float dt) {
  impl_->scene.Sync();
  impl_->scene.Step(dt);
  ++impl_->steps;

  std::vector<physics::Touch>& touches = impl_->touches;
  impl_->scene.CollectTouches(impl_->tracker, touches);
  std::vector<physics::PairKey>& keys = impl_->keys;
  keys.clear();
  for (const auto& t : touches) keys.push_back(t.key);
  std::vector<physics::PairTracker::Fired>& fired = impl_->fired;
  impl_->tracker.Update(keys, fired);

  // Everything is read out before any handler runs, so handlers see one consistent step.
  // Handlers never start a physics step, so the buffer is not in use while they run.
  std::vector<PendingEvent> events;
  events.swap(impl_->events);
  events.clear();
  for (const auto& f : fired) {
    const physics::Touch& t = touches[f.index];
    auto side = [](const physics::ColliderEntry& c, const glm::vec3& v) {
      return Side{c.collider, &physics::BulletScene::Owner(c), v};
    };
    const glm::vec3 vlo = physics::BulletScene::Velocity(*t.lo);
    events.push_back({f.event, side(*t.lo, vlo), side(*t.hi, vlo - t.velocity), t.point, t.normal});
  }
  std::vector<Ref<Behaviour>>& receivers = impl_->receivers;
  for (const auto& e : events) {
    if (e.event == physics::PairEvent::TriggerEntry) {
      DeliverTrigger(e.lo, e.hi, receivers);
      DeliverTrigger(e.hi, e.lo, receivers);
    } else {
      DeliverContact(e.lo, e.hi, e, 1.0f, receivers);
      DeliverContact(e.hi, e.lo, e, -1.0f, receivers);
    }
  }
  receivers.clear();  // no references kept past the step
  events.swap(impl_->events);
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float max_distance,
                           RaycastHit* hit, bool hit_triggers) {
  physics::RayResult r;
  if (!impl_->scene.Raycast(origin, direction, max_distance, hit_triggers, r)) return false;
  if (hit) *hit = {r.collider->collider, r.point, r.normal, r.distance};
  return true;
}

void RegisterPhysicsTypes() {
  auto& reg = TypeRegistry::Global();
  reg.Register<RigidBody>("RigidBody");
  reg.Register<BoxCollider>("BoxCollider");
  reg.Register<CapsuleCollider>("CapsuleCollider");
}

}  // namespace hd
