#pragma once
// Colliders give objects a shape in the physics world: solid (objects touch and push each
// other) or a trigger volume (overlaps are reported, nothing is pushed). A collider belongs to
// the nearest rigid body on its object or its ancestors; without one it is static and only
// meets bodies. Once a collider is in a scene, change its fields through the setters: the
// physics world looks again only at colliders whose setters ran or whose objects moved.
#include <cstdint>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/bounds.h"
#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace hd {

class RigidBody;

// A collider's shape in world units (the object's scale applied), in its own frame.
struct ColliderShape {
  enum class Kind { Box, Capsule };
  Kind kind = Kind::Box;
  glm::vec3 half_extents{0.5f};  // box
  float radius = 0.5f;           // capsule
  float half_height = 0.0f;      // capsule: half the distance between the two cap centres
  int axis = 1;                  // capsule: 0 x, 1 y, 2 z
  friend bool operator==(const ColliderShape&, const ColliderShape&) = default;
};

class Collider : public Component {
 public:
  glm::vec3 center{0.0f};  // in the object's local space
  bool isTrigger = false;

  void SetCenter(const glm::vec3& c) {
    center = c;
    NotifyChanged();
  }
  // Switching between trigger and solid ends the collider's current pairs.
  void SetTrigger(bool on) {
    isTrigger = on;
    NotifyChanged();
  }

  // The nearest rigid body, on this object or an ancestor, that is active and enabled.
  RigidBody* attachedRigidBody() const;
  // World-space box around the collider as it stands now.
  Bounds bounds() const;

  glm::vec3 worldCenter() const;
  glm::quat worldRotation() const;
  // The shape with the object's scale applied; bad sizes are made usable (see ShapeProblem).
  virtual ColliderShape WorldShape() const = 0;
  // Empty when the fields describe a usable shape, else what is wrong with them.
  virtual std::string ShapeProblem() const = 0;
  // The raw size fields, so that a sync can tell cheaply that nothing changed.
  virtual glm::vec4 ShapeFields() const = 0;
  // "Root/Child" path of the object, for messages.
  std::string ObjectPath() const;

  static void Describe(TypeBuilder<Collider>& t);
};

class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.0f};

  static void Describe(TypeBuilder<BoxCollider>& t);
  void SetSize(const glm::vec3& s) {
    size = s;
    NotifyChanged();
  }

  ColliderShape WorldShape() const override;
  std::string ShapeProblem() const override;
  glm::vec4 ShapeFields() const override { return {size, 0.0f}; }
};

// A cylinder with half-sphere caps along one local axis; `height` is the full length,
// caps included (shorter than 2 * radius gives a sphere).
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  std::int32_t direction = 1;  // 0 x, 1 y, 2 z

  static void Describe(TypeBuilder<CapsuleCollider>& t);
  void SetRadius(float r) {
    radius = r;
    NotifyChanged();
  }
  void SetHeight(float h) {
    height = h;
    NotifyChanged();
  }
  void SetDirection(std::int32_t axis) {
    direction = axis;
    NotifyChanged();
  }

  ColliderShape WorldShape() const override;
  std::string ShapeProblem() const override;
  glm::vec4 ShapeFields() const override {
    return {radius, height, static_cast<float>(direction), 1.0f};
  }
};

}  // namespace hd
