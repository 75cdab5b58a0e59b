// Order of the eight children of a node. Bit 0 of the index marks the +x half, bit 1 the
// +z half, bit 2 the lower (-y) half. Splits, child boxes and growth all use this order.
#pragma once

#include "octree/geometry.h"

namespace hd::octree {

// Offset of child i's centre from its parent's centre, for a quarter edge q.
constexpr Vector3 ChildOffset(int i, float q) {
  return {(i & 1) ? q : -q, (i & 4) ? -q : q, (i & 2) ? q : -q};
}

// Child for a point: a point on the x or z dividing plane goes to the - side, one on the
// y dividing plane to the upper side.
constexpr int BestFitChildOf(Vector3 center, Vector3 p) {
  return (p.x > center.x ? 1 : 0) + (p.z > center.z ? 2 : 0) + (p.y < center.y ? 4 : 0);
}

// Direction sign of one axis for growth: zero grows toward +.
constexpr float GrowthSign(float component) {
  return component >= 0.0f ? 1.0f : -1.0f;
}

}  // namespace hd::octree
