#pragma once
// What a behaviour learns about a touch between two solid colliders.
#include <glm/glm.hpp>

#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/physics/collider.h"

namespace hd {

struct Contact {
  Ref<Collider> collider;            // the other collider
  Ref<GameObject> gameObject;        // the other side: its rigid body's object, else the collider's
  glm::vec3 point{0.0f};             // world space, at the deepest point of the touch
  glm::vec3 normal{0.0f};            // unit, from the other side toward the receiver
  glm::vec3 relativeVelocity{0.0f};  // the receiver's velocity minus the other side's
};

}  // namespace hd
