// One node of an octree of objects at points. Entries live only in leaves.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "octree/child_layout.h"
#include "octree/detail/node_base.h"
#include "octree/entry_list.h"
#include "octree/geometry.h"
#include "octree/log.h"

namespace hd::octree {

template <typename T>
class PointOctree;

namespace detail {
template <typename T>
using PointNodeLayout =
    AosLayout<PointEntry<T>, (alignof(PointEntry<T>) > 8 ? alignof(PointEntry<T>) : 8)>;
}  // namespace detail

template <typename T>
class PointOctreeNode : public detail::NodeBase<PointOctreeNode<T>, T, detail::PointNodeLayout<T>> {
  using Base = detail::NodeBase<PointOctreeNode<T>, T, detail::PointNodeLayout<T>>;
  friend Base;
  friend class PointOctree<T>;

 public:
  using Base::NUM_OBJECTS_ALLOWED;
  using typename Base::OctreeObject;

  PointOctreeNode(float baseLengthVal, float minSizeVal, Vector3 centerVal)
      : Base(1.0f, minSizeVal), center_(centerVal), sideLength_(baseLengthVal) {}

  Vector3 Center() const { return center_; }
  float SideLength() const { return sideLength_; }
  using Base::MinSize;

  // The node's exact cube.
  Bounds GetBounds() const { return Bounds(center_, {sideLength_, sideLength_, sideLength_}); }

  Bounds ChildBounds(int i) const {
    const float s = sideLength_ * 0.5f;
    return Bounds(center_ + ChildOffset(i, sideLength_ * 0.25f), {s, s, s});
  }

  bool Add(const T& obj, Vector3 objPos) { return AddImpl(obj, objPos); }
  // Moves obj only when it is stored.
  bool Add(T&& obj, Vector3 objPos) { return AddImpl(std::move(obj), objPos); }

  using Base::Remove;
  bool Remove(const T& obj, Vector3 objPos) {
    if (!GetBounds().Contains(objPos)) return false;
    return this->SubRemove(obj, objPos);
  }

  // Entries within maxDistance of the ray's line, in nodes whose cube, enlarged by
  // maxDistance on every side, the ray meets.
  void GetNearby(const Ray& ray, float maxDistance, std::vector<T>& result) const {
    const RayCast cast(ray);
    if (Enlarged(GetBounds(), maxDistance).IntersectRay(cast)) {
      RayNearbyBelow(ray, cast, maxDistance, result);
    }
  }

  void GetNearby(const Vector3& position, float maxDistance, std::vector<T>& result) const {
    NearbyIfReached(position, maxDistance * maxDistance, result);
  }

  void GetAll(std::vector<T>& result) const {
    for (const OctreeObject& e : objects_.View()) result.push_back(e.Obj);
    if (children_) {
      for (const PointOctreeNode& c : children_->nodes) c.GetAll(result);
    }
  }

  int BestFitChild(Vector3 objPos) const { return BestFitChildOf(center_, objPos); }

  // Squared distance from point to the line through the ray (behind the origin too).
  static float SqrDistanceToRay(const Ray& ray, Vector3 point) {
    return Cross(ray.direction, point - ray.origin).LengthSquared();
  }

 private:
  using Base::children_;
  using Base::objects_;
  using Children = typename Base::Children;
  using Context = typename Base::Context;

  // A node of a tree, with the tree's settings.
  PointOctreeNode(Context* shared, float baseLengthVal, Vector3 centerVal)
      : Base(shared), center_(centerVal), sideLength_(baseLengthVal) {}

  // Hooks of the shared node code.
  float EdgeLength() const { return sideLength_; }
  bool IsRegularChild(int i, const PointOctreeNode& c) const {
    return c.center_ == ChildCenter(i) && c.sideLength_ == sideLength_ * 0.5f;
  }
  PointOctreeNode MakeChild(int i) const {
    return PointOctreeNode(this->Shared(), sideLength_ * 0.5f, ChildCenter(i));
  }
  // A point inside a node lies inside the child it selects.
  bool EntryFitsChild(const OctreeObject&, int) const { return true; }
  void HalveToward(int i) {
    const Vector3 c = ChildBounds(i).Center();
    sideLength_ = sideLength_ * 0.5f;
    center_ = c;
  }
  void DrawOwnBox() const { Draw().WireCube(center_, {sideLength_, sideLength_, sideLength_}); }
  void DrawEntry(const OctreeObject& e) const { Draw().Icon(e.Pos, "marker.tif", true); }

  Vector3 ChildCenter(int i) const { return center_ + ChildOffset(i, sideLength_ * 0.25f); }

  Bounds ChildCube(int i) const {
    if (!this->Regular()) return this->Child(i).GetBounds();
    const float s = sideLength_ * 0.5f;
    return Bounds(ChildCenter(i), {s, s, s});
  }

  // The cube with each face moved out by maxDistance.
  static Bounds Enlarged(Bounds b, float maxDistance) {
    b.Expand({2.0f * maxDistance, 2.0f * maxDistance, 2.0f * maxDistance});
    return b;
  }

  template <typename U>
  bool AddImpl(U&& obj, Vector3 objPos) {
    if (!GetBounds().Contains(objPos)) return false;
    SubAdd(std::forward<U>(obj), objPos);
    return true;
  }

  template <typename U>
  void SubAdd(U&& obj, Vector3 objPos) {
    PointOctreeNode* node = this;
    // No fit test on the way down: a point inside a node lies inside the chosen child.
    while (node->children_) node = &node->ChildFor(objPos);
    node->LeafAdd(std::forward<U>(obj), objPos);
  }

  template <typename U>
  void LeafAdd(U&& obj, Vector3 objPos) {
    if (this->LeafKeeps()) {
      objects_.PushBack(this->Memory(), OctreeObject{std::forward<U>(obj), objPos});
      return;
    }
    if (!this->SplitLeaf()) return;
    for (std::uint32_t i = objects_.size(); i-- > 0;) {
      const Vector3 p = objects_[i].Pos;
      this->ChildFor(p).SubAdd(std::move(objects_.Obj(i)), p);
    }
    objects_.Clear(this->Memory());
    this->ChildFor(objPos).SubAdd(std::forward<U>(obj), objPos);
  }

  // Searches, defined in point_octree_node_search.h.
  void NearbyOwn(const Vector3& position, float sqrMax, std::vector<T>& result) const;
  void NearbyBelow(const Vector3& position, float sqrMax, std::vector<T>& result) const;
  void NearbyIfReached(const Vector3& position, float sqrMax, std::vector<T>& result) const;
  void RayNearbyBelow(const Ray& ray, const RayCast& cast, float maxDistance,
                      std::vector<T>& result) const;

  Vector3 center_;
  float sideLength_ = 0.0f;
};

}  // namespace hd::octree

#include "octree/point_octree_node_search.h"
