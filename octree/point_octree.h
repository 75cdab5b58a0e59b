// An octree of objects at points. Grows its root toward positions that fall outside and
// shrinks it again after removals.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "octree/child_layout.h"
#include "octree/geometry.h"
#include "octree/log.h"
#include "octree/point_octree_node.h"

namespace hd::octree {

template <typename T>
class PointOctree {
 public:
  using Node = PointOctreeNode<T>;

  PointOctree(float initialWorldSize, Vector3 initialWorldPos, float minNodeSize)
      : initialSize_(initialWorldSize),
        minSize_(AdjustedMinSize(minNodeSize, initialWorldSize)),
        rootNode_(initialSize_, minSize_, initialWorldPos) {}

  int Count() const { return count_; }
  const Node& Root() const { return rootNode_; }

  // Stores obj at objPos, growing the root toward it as needed (at most 21 times).
  void Add(T obj, Vector3 objPos) {
    int attempts = 0;
    while (!rootNode_.Add(std::move(obj), objPos)) {
      Grow(objPos - rootNode_.Center());
      if (++attempts > 20) {
        detail::LogAddAborted(attempts - 1);
        return;
      }
    }
    ++count_;
  }

  bool Remove(const T& obj) { return Removed(rootNode_.Remove(obj)); }
  bool Remove(const T& obj, Vector3 objPos) { return Removed(rootNode_.Remove(obj, objPos)); }

  // Empties nearBy, fills it, and tells whether anything was found.
  bool GetNearbyNonAlloc(const Ray& ray, float maxDistance, std::vector<T>& nearBy) const {
    nearBy.clear();
    rootNode_.GetNearby(ray, maxDistance, nearBy);
    return !nearBy.empty();
  }
  bool GetNearbyNonAlloc(const Vector3& position, float maxDistance, std::vector<T>& nearBy) const {
    nearBy.clear();
    rootNode_.GetNearby(position, maxDistance, nearBy);
    return !nearBy.empty();
  }

  std::vector<T> GetNearby(const Ray& ray, float maxDistance) const {
    std::vector<T> result;
    rootNode_.GetNearby(ray, maxDistance, result);
    return result;
  }
  std::vector<T> GetNearby(const Vector3& position, float maxDistance) const {
    std::vector<T> result;
    rootNode_.GetNearby(position, maxDistance, result);
    return result;
  }

  std::vector<T> GetAll() const {
    std::vector<T> result;
    result.reserve(static_cast<std::size_t>(count_));
    rootNode_.GetAll(result);
    return result;
  }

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

  void Grow(Vector3 direction) {
    const Vector3 sign{GrowthSign(direction.x), GrowthSign(direction.y), GrowthSign(direction.z)};
    const float oldLength = rootNode_.SideLength();
    const float half = oldLength * 0.5f;
    const Vector3 oldCenter = rootNode_.Center();
    const Vector3 center = oldCenter + Vector3{sign.x * half, sign.y * half, sign.z * half};
    Node newRoot(oldLength * 2.0f, minSize_, center);
    if (rootNode_.HasAnyObjects()) {
      const int rootPos = newRoot.BestFitChild(oldCenter);
      std::vector<Node> children;
      children.reserve(8);
      for (int i = 0; i < 8; ++i) {
        if (i == rootPos) {
          children.push_back(std::move(rootNode_));
        } else {
          children.emplace_back(oldLength, minSize_, center + ChildOffset(i, half));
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
  Node rootNode_;
};

}  // namespace hd::octree
