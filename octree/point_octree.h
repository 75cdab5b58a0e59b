// An octree of objects at points. Grows its root toward positions that fall outside and
// shrinks it again after removals.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "octree/detail/tree_base.h"
#include "octree/geometry.h"
#include "octree/point_octree_node.h"

namespace hd::octree {

template <typename T>
class PointOctree : public detail::TreeBase<PointOctree<T>, PointOctreeNode<T>, T> {
  using Base = detail::TreeBase<PointOctree<T>, PointOctreeNode<T>, T>;
  friend Base;

 public:
  using typename Base::Node;

  PointOctree(float initialWorldSize, Vector3 initialWorldPos, float minNodeSize)
      : Base(initialWorldSize, minNodeSize, initialWorldPos) {}

  // Stores obj at objPos, growing the root toward it as needed (at most 21 times).
  void Add(T obj, Vector3 objPos) { this->AddEntry(std::move(obj), objPos); }

  using Base::Remove;
  bool Remove(const T& obj, Vector3 objPos) { return this->Removed(rootNode_.Remove(obj, objPos)); }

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
    result.reserve(static_cast<std::size_t>(this->count_));
    rootNode_.GetAll(result);
    return result;
  }

 private:
  using Base::rootNode_;

  static float RootEdge(const Node& n) { return n.SideLength(); }
  static Node MakeNode(typename Node::Context* shared, float edge, Vector3 center) {
    return Node(shared, edge, center);
  }
};

}  // namespace hd::octree
