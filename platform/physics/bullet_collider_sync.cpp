// Colliders in step with their components: placed in a body's compound or as objects of their
// own, reshaped, moved, and kept awake or asleep with what carries them.
#include "platform/physics/bullet_scene.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/bullet_shape.h"

namespace hd::physics {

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
  const bool same = c.role != ColliderEntry::Role::None && placed && body == c.body &&
                    trigger == c.trigger && col.center == c.seen_center && fields == c.seen_fields;
  if (same && version == c.seen_version) return;
  // Inside a body only the shape counts here (SyncBody places it), and the shape follows from
  // the fields and the world scale: a collider carried along by its moving body stops here.
  const glm::vec3 scale = col.transform().lossyScale();
  if (same && c.role == ColliderEntry::Role::InBody && scale == c.seen_scale) {
    c.seen_version = version;
    return;
  }
  c.seen_version = version;
  c.seen_center = col.center;
  c.seen_fields = fields;
  c.seen_scale = scale;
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
      c.reach = ShapeReach(*c.shape);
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
        world_.dynamics().updateSingleAabb(c.object.get());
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
  world_.WakeAround(*c.object);
  c.object->setWorldTransform(Pose(p, q));
  c.pos = p;
  c.rot = q;
  if (c.moved) c.awake_steps = 1;
  world_.dynamics().updateSingleAabb(c.object.get());
  world_.WakeAround(*c.object);
}

namespace {
// Most colliders keep their state from step to step: the write is left out then.
void SetActivation(btCollisionObject& o, int state) {
  if (o.getActivationState() != state) o.forceActivationState(state);
}
}  // namespace

// Bullet skips a pair when both of its objects sleep. A collider of its own sleeps with its
// body (or always, without one), except for the step after it appears or moves, so that it
// meets whatever it now overlaps even when that is asleep too.
void BulletScene::SyncColliderActivity(ColliderEntry& c) {
  if (c.role != ColliderEntry::Role::Own || !c.object) return;
  bool awake = c.awake_steps > 0;
  if (awake) --c.awake_steps;
  if (c.body && c.body->in_world && c.body->rb) {
    if (c.body->kinematic) {
      SetActivation(*c.object, DISABLE_DEACTIVATION);
      return;
    }
    awake = awake || c.body->rb->isActive();
  }
  SetActivation(*c.object, awake ? ACTIVE_TAG : ISLAND_SLEEPING);
}

void BulletScene::Detach(ColliderEntry& c) {
  ++layout_;
  if (c.role == ColliderEntry::Role::Own && c.object) {
    world_.WakeAround(*c.object);
    world_.dynamics().removeCollisionObject(c.object.get());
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
  ++layout_;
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
  world_.dynamics().addCollisionObject(c.object.get());
}

}  // namespace hd::physics
