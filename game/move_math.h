#pragma once
// Small steps of vector motion shared by the bull and the fighter.
#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace hd::game {

// From `from` toward `to` by at most max_step, landing on `to` when it is closer than that.
inline glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float max_step) {
  const glm::vec3 d = to - from;
  const float len = glm::length(d);
  if (len <= max_step || len == 0.0f) return to;
  return from + d / len * max_step;
}

// `current` turned toward `target` by at most max_radians, keeping the length of `current`.
inline glm::vec3 RotateTowards(const glm::vec3& current, const glm::vec3& target,
                               float max_radians) {
  const float len = glm::length(current);
  const float target_len = glm::length(target);
  if (len == 0.0f || target_len == 0.0f) return current;
  const glm::vec3 a = current / len;
  const glm::vec3 b = target / target_len;
  const float angle = std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
  if (angle <= max_radians) return b * len;
  glm::vec3 axis = glm::cross(a, b);
  if (glm::length(axis) < 1e-6f) {
    // Opposite directions: any perpendicular axis will do; prefer turning about up.
    axis = glm::cross(a, glm::vec3(0, 1, 0));
    if (glm::length(axis) < 1e-6f) axis = glm::cross(a, glm::vec3(1, 0, 0));
  }
  return glm::angleAxis(max_radians, glm::normalize(axis)) * a * len;
}

// The rotation whose forward (+z) axis points along `forward`, with `up` kept as close to
// its up axis as the direction allows. Identity for a zero or vertical direction.
inline glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0}) {
  if (glm::length(forward) == 0.0f) return {1, 0, 0, 0};
  const glm::vec3 z = glm::normalize(forward);
  glm::vec3 x = glm::cross(up, z);
  if (glm::length(x) < 1e-6f) return {1, 0, 0, 0};
  x = glm::normalize(x);
  const glm::vec3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

}  // namespace hd::game
