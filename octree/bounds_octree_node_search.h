// The search steps of BoundsOctreeNode, kept apart from its structure.
#pragma once

#include <bit>
#include <algorithm>
#include <cstddef>
#include <limits>
#include <span>
#include <vector>

#include "octree/bounds_octree_node.h"

namespace hd::octree {

template <typename T>
bool BoundsOctreeNode<T>::OverlapsLoose(const Box& q, float loose) const {
  const float h = HalfAdj(loose);
  return center_.x - h <= q.hi.x && center_.x + h >= q.lo.x && center_.y - h <= q.hi.y &&
         center_.y + h >= q.lo.y && center_.z - h <= q.hi.z && center_.z + h >= q.lo.z;
}

// Bit i set when child i's loose box overlaps q. For a regular block each axis needs only
// two interval tests, made with the same float operations as the child's own test.
template <typename T>
unsigned BoundsOctreeNode<T>::ChildMask(const Box& q, float loose) const {
  if (!this->Regular()) {
    unsigned mask = 0;
    for (int i = 0; i < 8; ++i) {
      const BoundsOctreeNode& c = this->Child(i);
      mask |= c.OverlapsLoose(q, ChildLooseness(c, loose)) ? 1u << i : 0u;
    }
    return mask;
  }
  const float quarter = baseLength_ * 0.25f;
  const float h = ChildHalfAdj(loose);
  // Non-short-circuit tests: the compiler turns them into compares without branches.
  const auto axis = [&](float c, float lo, float hi) {
    const float minus = c + -quarter;
    const float plus = c + quarter;
    const unsigned low =
        static_cast<unsigned>(minus - h <= hi) & static_cast<unsigned>(minus + h >= lo);
    const unsigned high =
        static_cast<unsigned>(plus - h <= hi) & static_cast<unsigned>(plus + h >= lo);
    return low | (high << 1);
  };
  const unsigned mx = axis(center_.x, q.lo.x, q.hi.x);
  const unsigned my = axis(center_.y, q.lo.y, q.hi.y);
  const unsigned mz = axis(center_.z, q.lo.z, q.hi.z);
  // Bit 0 of a child index is +x, bit 1 is +z, bit 2 is -y: spread each axis's two
  // answers over the child indices they apply to.
  static constexpr unsigned kX[4] = {0x00u, 0x55u, 0xAAu, 0xFFu};
  static constexpr unsigned kZ[4] = {0x00u, 0x33u, 0xCCu, 0xFFu};
  static constexpr unsigned kY[4] = {0x00u, 0xF0u, 0x0Fu, 0xFFu};
  return kX[mx] & kZ[mz] & kY[my];
}

// These run once the node's own loose box is known to pass.
template <typename T>
bool BoundsOctreeNode<T>::CollidingBelow(const Box& q, float loose) const {
  if (AnyOwnOverlaps(q)) return true;
  if (children_) {
    for (unsigned m = PrefetchChildren(ChildMask(q, loose)); m; m &= m - 1) {
      const BoundsOctreeNode& c = this->Child(std::countr_zero(m));
      // Leaves are handled here rather than through another call: most visits end at one.
      if (c.children_ ? c.CollidingBelow(q, ChildLooseness(c, loose)) : c.AnyOwnOverlaps(q)) {
        return true;
      }
    }
  }
  return false;
}

template <typename T>
void BoundsOctreeNode<T>::CollectBelow(const Box& q, float loose, std::vector<T>& result) const {
  CollectOwn(q, result);
  if (children_) {
    for (unsigned m = PrefetchChildren(ChildMask(q, loose)); m; m &= m - 1) {
      const BoundsOctreeNode& c = this->Child(std::countr_zero(m));
      if (c.children_) {
        c.CollectBelow(q, ChildLooseness(c, loose), result);
      } else {
        c.CollectOwn(q, result);
      }
    }
  }
}

template <typename T>
bool BoundsOctreeNode<T>::AnyOwnOverlaps(const Box& q) const {
  return Layout::ScanOverlaps(objects_.data(), objects_.Stride(), objects_.size(), q.corners,
                              [](std::uint32_t) { return true; });
}

template <typename T>
void BoundsOctreeNode<T>::CollectOwn(const Box& q, std::vector<T>& result) const {
  const std::byte* block = objects_.data();
  const std::uint32_t stride = objects_.Stride();
  Layout::ScanOverlaps(block, stride, objects_.size(), q.corners, [&](std::uint32_t i) {
    result.push_back(Layout::Objs(block, stride)[i]);
    return false;
  });
}

// Starts loading what the chosen children will read, so that their misses overlap.
template <typename T>
unsigned BoundsOctreeNode<T>::PrefetchChildren(unsigned mask) const {
  for (unsigned m = mask; m; m &= m - 1) Base::PrefetchNode(this->Child(std::countr_zero(m)));
  return mask;
}

template <typename T>
bool BoundsOctreeNode<T>::RayMeets(const Bounds& b, const RayCast& ray, float maxDistance) {
  float d = 0.0f;
  return b.IntersectRay(ray, d) && d <= maxDistance;
}

// Bit i set when the ray meets child i's loose box within maxDistance. For a regular block
// each axis has two slabs, one per half, shared by the four children on that side; each
// child's interval is then put together with the same float operations, in the same order,
// as its own IntersectRay would use, so the answers are the same.
template <typename T>
unsigned BoundsOctreeNode<T>::RayChildMask(const RayCast& ray, float maxDistance,
                                           float loose) const {
  if (!this->Regular()) {
    unsigned mask = 0;
    for (int i = 0; i < 8; ++i) {
      mask |= RayMeets(this->Child(i).GetBounds(), ray, maxDistance) ? 1u << i : 0u;
    }
    return mask;
  }
  const float h = ChildHalfAdj(loose);
  if (h < 0.0f) return 0;  // a box of negative size holds no point
  const float quarter = baseLength_ * 0.25f;
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // [enter, leave] of each half's slab; an axis the ray runs along keeps every t when the
  // origin lies in the slab and none when it does not.
  const auto axis = [&](float c, float o, float d, float inv, float enter[2], float leave[2]) {
    const float centres[2] = {c + -quarter, c + quarter};
    for (int k = 0; k < 2; ++k) {
      const float lo = centres[k] - h;
      const float hi = centres[k] + h;
      if (d == 0.0f) {
        const bool in = lo <= o && o <= hi;
        enter[k] = in ? -kInf : kInf;
        leave[k] = in ? kInf : -kInf;
      } else {
        const float t1 = (lo - o) * inv;
        const float t2 = (hi - o) * inv;
        enter[k] = t1 > t2 ? t2 : t1;
        leave[k] = t1 > t2 ? t1 : t2;
      }
    }
  };
  float ex[2], lx[2], ey[2], ly[2], ez[2], lz[2];
  axis(center_.x, ray.origin.x, ray.direction.x, ray.inverse.x, ex, lx);
  axis(center_.y, ray.origin.y, ray.direction.y, ray.inverse.y, ey, ly);
  axis(center_.z, ray.origin.z, ray.direction.z, ray.inverse.z, ez, lz);
  unsigned mask = 0;
  for (unsigned i = 0; i < 8; ++i) {
    // Bit 0 of a child index is +x, bit 1 is +z, bit 2 is -y.
    const unsigned kx = i & 1u, ky = (i & 4u) ? 0u : 1u, kz = (i >> 1) & 1u;
    float tmin = std::max(0.0f, ex[kx]);
    float tmax = std::min(kInf, lx[kx]);
    tmin = std::max(tmin, ey[ky]);
    tmax = std::min(tmax, ly[ky]);
    tmin = std::max(tmin, ez[kz]);
    tmax = std::min(tmax, lz[kz]);
    mask |= static_cast<unsigned>((tmin <= tmax) & (tmin <= maxDistance)) << i;
  }
  return mask;
}

template <typename T>
bool BoundsOctreeNode<T>::RayCollidingBelow(const RayCast& ray, float maxDistance,
                                            float loose) const {
  if (Layout::ScanRay(objects_.data(), objects_.Stride(), objects_.size(), ray, maxDistance,
                      [](std::uint32_t) { return true; })) {
    return true;
  }
  if (children_) {
    for (unsigned m = PrefetchChildren(RayChildMask(ray, maxDistance, loose)); m; m &= m - 1) {
      const BoundsOctreeNode& c = this->Child(std::countr_zero(m));
      if (c.RayCollidingBelow(ray, maxDistance, ChildLooseness(c, loose))) return true;
    }
  }
  return false;
}

template <typename T>
void BoundsOctreeNode<T>::RayCollectBelow(const RayCast& ray, float maxDistance, float loose,
                                          std::vector<T>& result) const {
  const std::byte* block = objects_.data();
  const std::uint32_t stride = objects_.Stride();
  Layout::ScanRay(block, stride, objects_.size(), ray, maxDistance, [&](std::uint32_t i) {
    result.push_back(Layout::Objs(block, stride)[i]);
    return false;
  });
  if (children_) {
    for (unsigned m = PrefetchChildren(RayChildMask(ray, maxDistance, loose)); m; m &= m - 1) {
      const BoundsOctreeNode& c = this->Child(std::countr_zero(m));
      c.RayCollectBelow(ray, maxDistance, ChildLooseness(c, loose), result);
    }
  }
}

template <typename T>
void BoundsOctreeNode<T>::FrustumCollectBelow(const ViewVolume& volume, float loose,
                                              std::vector<T>& result) const {
  for (const OctreeObject e : objects_.View()) {
    if (volume.Overlaps(e.Bounds)) result.push_back(e.Obj);
  }
  if (!children_) return;
  unsigned mask = 0;
  if (this->Regular()) {
    mask = volume.OverlapsChildren(center_, baseLength_ * 0.25f, ChildHalfAdj(loose));
  } else {
    for (int i = 0; i < 8; ++i) mask |= volume.Overlaps(this->Child(i).GetBounds()) ? 1u << i : 0u;
  }
  for (unsigned m = PrefetchChildren(mask); m; m &= m - 1) {
    const BoundsOctreeNode& c = this->Child(std::countr_zero(m));
    c.FrustumCollectBelow(volume, ChildLooseness(c, loose), result);
  }
}

}  // namespace hd::octree
