// Rigid bodies in step with their components each sync: in or out of the world, moved by game
// code, children's poses, frozen axes, velocity requests, gravity and forces.
#include "platform/physics/bullet_scene.h"

#include <cmath>

#include "platform/core/transform.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/bullet_shape.h"

namespace hd::physics {

namespace {
btVector3 Axes(bool fx, bool fy, bool fz) {
  return {fx ? 0.0f : 1.0f, fy ? 0.0f : 1.0f, fz ? 0.0f : 1.0f};
}
}  // namespace

void BulletScene::SyncBodyActivity(BodyEntry& b) {
  const bool want = b.body->isActiveAndEnabled();
  if (want && !b.in_world) b.dirty = true;
  if (!want && b.in_world) RemoveFromWorld(b);
}

void BulletScene::RemoveFromWorld(BodyEntry& b) {
  ++layout_;
  if (b.in_world) {
    world_.WakeAround(*b.rb);
    world_.dynamics().removeRigidBody(b.rb.get());
  }
  b.in_world = false;
  b.dirty = true;
  // Every collider in Bullet is in the live list.
  for (ColliderEntry* c : live_colliders_) {
    if (c->body == &b) Detach(*c);
  }
  b.children.clear();
}

void BulletScene::SyncBody(BodyEntry& b) {
  RigidBody& rb = *b.body;
  if (!rb.isActiveAndEnabled()) return;
  const bool same_mass = rb.mass == b.mass || (std::isnan(rb.mass) && std::isnan(b.mass));
  if (b.dirty || rb.isKinematic != b.kinematic || !same_mass) Rebuild(b);
  btRigidBody& r = *b.rb;
  const std::uint64_t version = rb.transform().worldVersion();
  // A resting body nobody moved, pushed or reconfigured has nothing to take in, nor has a
  // kinematic one game code left where it was (Bullet takes its zero speed from the unchanged
  // pose); their colliders are checked below like any body's.
  bool still =
      version == b.seen_version && !rb.HasRequests() && rb.constraints == b.seen_constraints &&
      (b.kinematic || (!r.isActive() && rb.useGravity == b.seen_use_gravity &&
                       (rb.useGravity ? ToBt(gravity_) : btVector3(0, 0, 0)) == b.body_gravity));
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

}  // namespace hd::physics
