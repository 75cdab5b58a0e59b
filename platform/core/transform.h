#pragma once
// Position, rotation and scale of a game object relative to its parent, and the parent/child
// tree. Euler angles are degrees applied about the fixed axes z, then x, then y.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>
#include <vector>

#include "platform/core/object.h"

namespace hd {

class GameObject;

glm::quat QuatFromEuler(const glm::vec3& degrees);
// Angles in [0, 360) degrees; for a rotation built by QuatFromEuler it gives back equivalent
// angles (the same rotation), not necessarily the same numbers.
glm::vec3 EulerFromQuat(const glm::quat& q);

class Transform : public Object {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  ~Transform() override;

  GameObject& gameObject() const { return *owner_; }

  const glm::vec3& localPosition() const { return local_position_; }
  void SetLocalPosition(const glm::vec3& p) {
    local_position_ = p;
    MarkDirty();
  }
  const glm::quat& localRotation() const { return local_rotation_; }
  void SetLocalRotation(const glm::quat& q) {
    local_rotation_ = glm::normalize(q);
    MarkDirty();
  }
  glm::vec3 localEulerAngles() const { return EulerFromQuat(local_rotation_); }
  void SetLocalEulerAngles(const glm::vec3& e) {
    local_rotation_ = QuatFromEuler(e);
    MarkDirty();
  }
  const glm::vec3& localScale() const { return local_scale_; }
  void SetLocalScale(const glm::vec3& s) {
    local_scale_ = s;
    MarkDirty();
  }

  glm::vec3 position() const;
  void SetPosition(const glm::vec3& world);
  glm::quat rotation() const { return World().rotation; }
  void SetRotation(const glm::quat& world);
  glm::vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
  void SetEulerAngles(const glm::vec3& e) { SetRotation(QuatFromEuler(e)); }
  glm::vec3 lossyScale() const { return World().scale; }

  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

  glm::mat4 LocalMatrix() const;
  glm::mat4 LocalToWorld() const { return World().matrix; }
  glm::mat4 WorldToLocal() const;
  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
  glm::vec3 TransformDirection(const glm::vec3& local) const { return rotation() * local; }

  void Translate(const glm::vec3& world_delta) { SetPosition(position() + world_delta); }
  // Rotates about the object's own axes by Euler degrees.
  void Rotate(const glm::vec3& degrees) {
    SetLocalRotation(local_rotation_ * QuatFromEuler(degrees));
  }

  Transform* parent() const { return parent_; }
  // Re-parents (nullptr: the scene root). With keep_world the object stays where it is in the
  // world, which is what detaching a child needs.
  void SetParent(Transform* new_parent, bool keep_world = true);
  // These two build children still waiting as descriptions (GameObject::hasWaitingChildren);
  // children() lists only what is built.
  std::size_t childCount() const;
  Transform* GetChild(std::size_t i) const;
  const std::vector<Transform*>& children() const { return children_; }
  // Takes child out of this list and leaves the child's parent link alone: for an object
  // being torn down, whose components still read its world pose while they go.
  void DropChild(const Transform& child);
  // Moves child (already in this list) to just after `after`, or to the front without one.
  void PlaceAfter(Transform& child, const Transform* after);
  // Descendant by "/"-separated child names, e.g. "Body/Horns"; nullptr when absent.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& ancestor) const;
  std::size_t SiblingIndex() const;

  // Changes whenever the world pose may have changed (this object's or an ancestor's local
  // values, or its parent); lets callers skip work for objects that stood still.
  std::uint64_t worldVersion() const {
    World();  // a dirty transform bumps its number only when it is next made dirty
    return world_version_;
  }

  // A system that keeps copies of this pose (the physics world, for objects with colliders)
  // watches it: each time the world pose goes from settled (read since the last change) to
  // changed, the engine's systems hear of it (EngineSystem::TransformChanged). Counted: each
  // Watch(true) is undone by one Watch(false).
  void Watch(bool on) { watchers_ += on ? 1 : -1; }

 private:
  // World values are derived from the parent chain on demand and kept until a local value
  // here or above changes; most objects stand still while a few move every step.
  struct WorldCache {
    glm::mat4 matrix{1.0f};
    glm::mat4 inverse{1.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
  };
  // A dirty transform's whole subtree is dirty too, so marking stops at a dirty one.
  void MarkDirty() {
    if (!dirty_) MarkSubtreeDirty();
  }
  void MarkSubtreeDirty();
  const WorldCache& World() const {
    if (dirty_) UpdateWorld();
    return world_;
  }
  void UpdateWorld() const;

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  glm::vec3 local_position_{0.0f};
  glm::quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 local_scale_{1.0f};
  mutable WorldCache world_;
  mutable bool dirty_ = true;
  mutable bool inverse_dirty_ = true;
  int watchers_ = 0;
  std::uint64_t world_version_ = 0;
  static inline std::uint64_t version_counter_ = 0;
};

}  // namespace hd
