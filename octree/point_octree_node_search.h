// The search steps of PointOctreeNode, kept apart from its structure.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <span>
#include <vector>

#include "octree/point_octree_node.h"

namespace hd::octree {

template <typename T>
void PointOctreeNode<T>::NearbyOwn(const Vector3& position, float sqrMax,
                                   std::vector<T>& result) const {
  for (const OctreeObject& e : objects_.View()) {
    if ((position - e.Pos).LengthSquared() <= sqrMax) result.push_back(e.Obj);
  }
}

// Runs once this node's cube is known to lie within reach. For a regular block each
// child's offset to its closest point comes from per-axis terms, made with the same float
// operations as the child's own test.
template <typename T>
void PointOctreeNode<T>::NearbyBelow(const Vector3& position, float sqrMax,
                                     std::vector<T>& result) const {
  NearbyOwn(position, sqrMax, result);
  if (!children_) return;
  if (!this->Regular()) {
    for (const PointOctreeNode& c : children_->nodes) c.NearbyIfReached(position, sqrMax, result);
    return;
  }
  const float quarter = sideLength_ * 0.25f;
  const float e = (sideLength_ * 0.5f) * 0.5f;
  const auto axis = [&](float c, float p, float out[2]) {
    const float centres[2] = {c + -quarter, c + quarter};
    for (int k = 0; k < 2; ++k) {
      const float lo = centres[k] - e;
      const float hi = centres[k] + e;
      out[k] = std::clamp(p, lo, hi) - p;
    }
  };
  float dx[2], dy[2], dz[2];
  axis(center_.x, position.x, dx);
  axis(center_.y, position.y, dy);
  axis(center_.z, position.z, dz);
  unsigned mask = 0;
  for (int i = 0; i < 8; ++i) {
    // Bit 0 of a child index is +x, bit 1 is +z, bit 2 is -y.
    const Vector3 d{dx[i & 1], dy[(i & 4) ? 0 : 1], dz[(i & 2) ? 1 : 0]};
    if (d.LengthSquared() <= sqrMax) {
      mask |= 1u << i;
      Base::PrefetchNode(this->Child(i));
    }
  }
  for (; mask; mask &= mask - 1) {
    const PointOctreeNode& c = this->Child(std::countr_zero(mask));
    // Leaves are handled here rather than through another call: most visits end at one.
    if (c.children_) {
      c.NearbyBelow(position, sqrMax, result);
    } else {
      c.NearbyOwn(position, sqrMax, result);
    }
  }
}

template <typename T>
void PointOctreeNode<T>::NearbyIfReached(const Vector3& position, float sqrMax,
                                         std::vector<T>& result) const {
  if ((GetBounds().ClosestPoint(position) - position).LengthSquared() <= sqrMax) {
    NearbyBelow(position, sqrMax, result);
  }
}

template <typename T>
void PointOctreeNode<T>::RayNearbyBelow(const Ray& ray, const RayCast& cast, float maxDistance,
                                        std::vector<T>& result) const {
  const float sqrMax = maxDistance * maxDistance;
  for (const OctreeObject& e : objects_.View()) {
    if (SqrDistanceToRay(ray, e.Pos) <= sqrMax) result.push_back(e.Obj);
  }
  if (!children_) return;
  for (int i = 0; i < 8; ++i) {
    if (Enlarged(ChildCube(i), maxDistance).IntersectRay(cast)) {
      this->Child(i).RayNearbyBelow(ray, cast, maxDistance, result);
    }
  }
}

}  // namespace hd::octree
