// A loose octree of objects with axis-aligned boxes. Grows its root toward objects that
// fall outside and shrinks it again after removals.
#pragma once

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "octree/bounds_octree_node.h"
#include "octree/detail/tree_base.h"
#include "octree/frustum.h"
#include "octree/geometry.h"

namespace hd::octree {

template <typename T>
class BoundsOctree : public detail::TreeBase<BoundsOctree<T>, BoundsOctreeNode<T>, T> {
  using Base = detail::TreeBase<BoundsOctree<T>, BoundsOctreeNode<T>, T>;
  friend Base;

 public:
  using typename Base::Node;

  BoundsOctree(float initialWorldSize, Vector3 initialWorldPos, float minNodeSize,
               float loosenessVal)
      : Base(initialWorldSize, minNodeSize, Clamped(loosenessVal), initialWorldPos) {}

  // Stores obj with its box, growing the root toward it as needed (at most 21 times).
  void Add(T obj, const Bounds& objBounds) { this->AddEntry(std::move(obj), objBounds); }

  using Base::Remove;
  bool Remove(const T& obj, const Bounds& objBounds) {
    return this->Removed(rootNode_.Remove(obj, objBounds));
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

 private:
  using Base::rootNode_;

  static float Clamped(float looseness) { return std::clamp(looseness, 1.0f, 2.0f); }
  static float RootEdge(const Node& n) { return n.BaseLength(); }
  static Node MakeNode(typename Node::Context* shared, float edge, Vector3 center) {
    return Node(shared, edge, center);
  }
};

}  // namespace hd::octree
