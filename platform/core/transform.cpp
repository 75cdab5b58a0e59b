/*
 * Stores local position, rotation and scale and derives world values from the parent chain when
 * they are asked for. A setter writes the local value and marks the subtree dirty; the next read
 * recurses up to the nearest clean ancestor, then computes and caches each level on the way back
 * down. Re-parenting also recomputes the local values when the world pose must hold, and ends by
 * telling the game object that its activity may have changed.
 */
#include "platform/core/transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace hd {

glm::quat QuatFromEuler(const glm::vec3& d) {
  const glm::quat qx = glm::angleAxis(glm::radians(d.x), glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(glm::radians(d.y), glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(glm::radians(d.z), glm::vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);  // z first, then x, then y
}

namespace {
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // Rounding can land on the excluded end: -0.000001 + 360 is 360.0f in float and must come back
  // as 0.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
}  // namespace

glm::vec3 EulerFromQuat(const glm::quat& q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));  // m[col][row]
  // For a y * x * z product this element is -sin(x); rounding can push it just past 1, where asin
  // would give NaN.
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx), y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // gimbal lock: fold z into y
    // Near x = 90 or -90 the y and z turns share one axis, so only their combination is left: (90,
    // 30, 10) comes back as (90, 20, 0).
    z = 0.0f;
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Transform::~Transform() = default;

glm::mat4 Transform::LocalMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), local_position_);
  m *= glm::mat4_cast(local_rotation_);
  return glm::scale(m, local_scale_);
}

void Transform::MarkSubtreeDirty() {
  dirty_ = true;
  inverse_dirty_ = true;
  // One counter serves every transform, so a new number also differs from those handed to other
  // transforms.
  world_version_ = ++version_counter_;
  if (watchers_ > 0) owner_->engine().TransformChanged(*this);
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::UpdateWorld() const {
  // The same products, in the same order, as walking the parent chain on every call.
  if (parent_) {
    const WorldCache& p = parent_->World();
    world_.matrix = p.matrix * LocalMatrix();
    world_.rotation = glm::normalize(p.rotation * local_rotation_);
    // A plain per-axis product; the skew of a turned child under uneven scale appears only in the
    // matrix.
    world_.scale = p.scale * local_scale_;
  } else {
    world_.matrix = LocalMatrix();
    world_.rotation = local_rotation_;
    world_.scale = local_scale_;
  }
  dirty_ = false;
}

glm::mat4 Transform::WorldToLocal() const {
  // Must come before the inverse, as it refreshes the matrix being inverted.
  const WorldCache& w = World();
  if (inverse_dirty_) {
    world_.inverse = glm::inverse(w.matrix);
    inverse_dirty_ = false;
  }
  return world_.inverse;
}

glm::vec3 Transform::position() const {
  // Reads the parent's cache only, so this transform itself stays dirty if it was.
  return parent_ ? glm::vec3(parent_->LocalToWorld() * glm::vec4(local_position_, 1.0f))
                 : local_position_;
}

void Transform::SetPosition(const glm::vec3& world) {
  local_position_ = parent_ ? parent_->InverseTransformPoint(world) : world;
  MarkDirty();
}

void Transform::SetRotation(const glm::quat& world) {
  // Solves parent * local = world: a world yaw of 120 under a parent yawed by 90 stores a local
  // yaw of 30.
  local_rotation_ =
      parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : glm::normalize(world);
  MarkDirty();
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(World().matrix * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(WorldToLocal() * glm::vec4(world, 1.0f));
}

void Transform::SetParent(Transform* new_parent, bool keep_world) {
  if (new_parent == parent_ || new_parent == this) return;
  if (new_parent && new_parent->IsChildOf(*this)) return;  // would make a cycle
  // Read while the old parent link still stands; after the switch these would give the pose under
  // the new parent.
  const glm::vec3 world_pos = position();
  const glm::quat world_rot = rotation();
  const glm::vec3 world_scale = lossyScale();
  if (parent_) parent_->DropChild(*this);
  // DropChild left parent_ alone, so this still answers for the old chain.
  const bool was_active = gameObject().activeInHierarchy();
  parent_ = new_parent;
  if (parent_) parent_->children_.push_back(this);
  MarkSubtreeDirty();
  if (keep_world) {
    SetPosition(world_pos);
    SetRotation(world_rot);
    // Undoes the per-axis product: world scale 6 under a parent scale of 2 stores 3. Where the
    // parent's scale is 0, the world number is stored undivided.
    const glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
    local_scale_ = glm::vec3(ps.x != 0 ? world_scale.x / ps.x : world_scale.x,
                             ps.y != 0 ? world_scale.y / ps.y : world_scale.y,
                             ps.z != 0 ? world_scale.z / ps.z : world_scale.z);
    MarkDirty();
  }
  // Comes last so that hooks run from here see the new parent and the final pose.
  gameObject().HierarchyActivityMayHaveChanged(was_active);
}

std::size_t Transform::childCount() const {
  if (owner_->hasWaitingChildren()) owner_->BuildWaitingChildren();
  return children_.size();
}

Transform* Transform::GetChild(std::size_t i) const {
  if (owner_->hasWaitingChildren()) owner_->BuildWaitingChildren();
  return i < children_.size() ? children_[i] : nullptr;
}

void Transform::PlaceAfter(Transform& child, const Transform* after) {
  auto from = std::find(children_.begin(), children_.end(), &child);
  if (from == children_.end()) return;
  children_.erase(from);
  // Searched after the erase, which shifts the entries: in A, B, C, moving A after C gives B, C,
  // A. An `after` missing from the list sends child to the front.
  auto to = after ? std::find(children_.begin(), children_.end(), after) : children_.end();
  children_.insert(to == children_.end() ? children_.begin() : to + 1, &child);
}

void Transform::DropChild(const Transform& child) {
  std::erase(children_, &child);
}

// An empty path gives this transform itself, and "Body/" finds the same one as "Body".
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = at->owner_->ChildNamed(part);
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(at);
}

// The walk starts at this transform, so it counts as its own child.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &ancestor) return true;
  }
  return false;
}

std::size_t Transform::SiblingIndex() const {
  if (!parent_) return 0;
  const auto& s = parent_->children_;
  return static_cast<std::size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

}  // namespace hd
