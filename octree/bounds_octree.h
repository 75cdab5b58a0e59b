// A loose octree of objects with axis-aligned boxes. Grows its root toward objects that
// fall outside and shrinks it again after removals.
#pragma once

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "octree/bounds_octree_node.h"
#include "octree/child_layout.h"
#include "octree/frustum.h"
#include "octree/geometry.h"
#include "octree/log.h"

namespace hd::octree {

template <typename T>
class BoundsOctree {
 public:
  using Node = BoundsOctreeNode<T>;

  BoundsOctree(float initialWorldSize, Vector3 initialWorldPos, float minNodeSize,
               float loosenessVal)
      : initialSize_(initialWorldSize),
        minSize_(AdjustedMinSize(minNodeSize, initialWorldSize)),
        looseness_(std::clamp(loosenessVal, 1.0f, 2.0f)),
        rootNode_(initialSize_, minSize_, looseness_, initialWorldPos) {}

  int Count() const { return count_; }
  const Node& Root() const { return rootNode_; }

  // Stores obj with its box, growing the root toward it as needed (at most 21 times).
  void Add(T obj, const Bounds& objBounds) {
    int attempts = 0;
    while (!rootNode_.Add(std::move(obj), objBounds)) {
      Grow(objBounds.Center() - rootNode_.Center());
      if (++attempts > 20) {
        detail::LogAddAborted(attempts - 1);
        return;
      }
    }
    ++count_;
  }

  bool Remove(const T& obj) { return Removed(rootNode_.Remove(obj)); }
  bool Remove(const T& obj, const Bounds& objBounds) {
    return Removed(rootNode_.Remove(obj, objBounds));
  }

  bool IsColliding(const Bounds& checkBounds) const { return rootNode_.IsColliding(checkBounds); }
  bool IsColliding(const Ray& checkRay, float maxDistance) const {
    return rootNode_.IsColliding(checkRay, maxDistance);
  }

  // Appends; the list is never cleared here.
  void GetColliding(std::vector<T>& collidingWith, const Bounds& checkBounds) const {
    rootNode_.GetColliding(checkBounds, collidingWith);
  }
  void GetColliding(std::vector<T>& collidingWith, const Ray& checkRay, float maxDistance) const {
    rootNode_.GetColliding(checkRay, collidingWith, maxDistance);
  }

  std::vector<T> GetWithinFrustum(std::span<const Plane> planes) const {
    std::vector<T> result;
    rootNode_.GetWithinFrustum(planes, result);
    return result;
  }
  template <FrustumSource C>
  std::vector<T> GetWithinFrustum(const C& cam) const {
    const auto& planes = PlanesOf(cam);
    return GetWithinFrustum(std::span<const Plane>(planes));
  }

  Bounds GetMaxBounds() const { return rootNode_.GetBounds(); }

  void DrawAllBounds() const { rootNode_.DrawAllBounds(0.0f); }
  void DrawAllObjects() const { rootNode_.DrawAllObjects(); }

 private:
  static float AdjustedMinSize(float minNodeSize, float initialWorldSize) {
    if (minNodeSize > initialWorldSize) {
      detail::LogMinSizeAdjusted(minNodeSize, initialWorldSize);
      return initialWorldSize;
    }
    return minNodeSize;
  }

  bool Removed(bool removed) {
    if (!removed) return false;
    --count_;
    Shrink();
    return true;
  }

  // Doubles the root toward direction; a root with content becomes one of the new root's
  // children, exactly where a split would have put it, so no entry moves.
  void Grow(Vector3 direction) {
    const Vector3 sign{GrowthSign(direction.x), GrowthSign(direction.y), GrowthSign(direction.z)};
    const float oldLength = rootNode_.BaseLength();
    const float half = oldLength * 0.5f;
    const Vector3 oldCenter = rootNode_.Center();
    const Vector3 center = oldCenter + Vector3{sign.x * half, sign.y * half, sign.z * half};
    Node newRoot(oldLength * 2.0f, minSize_, looseness_, center);
    if (rootNode_.HasAnyObjects()) {
      const int rootPos = newRoot.BestFitChild(oldCenter);
      std::vector<Node> children;
      children.reserve(8);
      for (int i = 0; i < 8; ++i) {
        if (i == rootPos) {
          children.push_back(std::move(rootNode_));
        } else {
          children.emplace_back(oldLength, minSize_, looseness_, center + ChildOffset(i, half));
        }
      }
      newRoot.SetChildren(std::move(children));
    }
    rootNode_ = std::move(newRoot);
  }

  void Shrink() {
    Node* n = rootNode_.ShrinkIfPossible(initialSize_);
    if (n != &rootNode_) {
      Node keep = std::move(*n);
      rootNode_ = std::move(keep);
    }
  }

  int count_ = 0;
  float initialSize_;
  float minSize_;
  float looseness_;
  Node rootNode_;
};

}  // namespace hd::octree
