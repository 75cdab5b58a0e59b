// One node of an octree of objects at points. Entries live only in leaves.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "octree/child_layout.h"
#include "octree/geometry.h"
#include "octree/log.h"

namespace hd::octree {

template <typename T>
class PointOctreeNode {
 public:
  struct OctreeObject {
    T Obj;
    Vector3 Pos;
  };

  static constexpr int NUM_OBJECTS_ALLOWED = 8;

  PointOctreeNode(float baseLengthVal, float minSizeVal, Vector3 centerVal) {
    SetValues(baseLengthVal, minSizeVal, centerVal);
  }
  PointOctreeNode(PointOctreeNode&&) noexcept = default;
  PointOctreeNode& operator=(PointOctreeNode&&) noexcept = default;

  Vector3 Center() const { return center_; }
  float SideLength() const { return sideLength_; }
  float MinSize() const { return minSize_; }
  bool HasChildren() const { return children_ != nullptr; }
  const PointOctreeNode& Child(int i) const { return (*children_)[i]; }
  std::span<const OctreeObject> Objects() const { return objects_; }

  // The node's exact cube.
  Bounds GetBounds() const { return Bounds(center_, {sideLength_, sideLength_, sideLength_}); }

  Bounds ChildBounds(int i) const {
    const float s = sideLength_ * 0.5f;
    return Bounds(center_ + ChildOffset(i, sideLength_ * 0.25f), {s, s, s});
  }

  bool Add(const T& obj, Vector3 objPos) { return AddImpl(obj, objPos); }
  // Moves obj only when it is stored.
  bool Add(T&& obj, Vector3 objPos) { return AddImpl(std::move(obj), objPos); }

  bool Remove(const T& obj) {
    bool removed = EraseFirst(obj);
    if (!removed && children_) {
      for (PointOctreeNode& c : *children_) {
        if (c.Remove(obj)) {
          removed = true;
          break;
        }
      }
    }
    if (removed && children_ && ShouldMerge()) Merge();
    return removed;
  }

  bool Remove(const T& obj, Vector3 objPos) {
    if (!GetBounds().Contains(objPos)) return false;
    return SubRemove(obj, objPos);
  }

  // Entries within maxDistance of the ray's line, in nodes whose cube, enlarged by
  // maxDistance on every side, the ray meets.
  void GetNearby(const Ray& ray, float maxDistance, std::vector<T>& result) const {
    Bounds enlarged = GetBounds();
    enlarged.Expand({2.0f * maxDistance, 2.0f * maxDistance, 2.0f * maxDistance});
    if (!enlarged.IntersectRay(ray)) return;
    const float sqrMax = maxDistance * maxDistance;
    for (const OctreeObject& e : objects_) {
      if (SqrDistanceToRay(ray, e.Pos) <= sqrMax) result.push_back(e.Obj);
    }
    if (children_) {
      for (const PointOctreeNode& c : *children_) c.GetNearby(ray, maxDistance, result);
    }
  }

  void GetNearby(const Vector3& position, float maxDistance, std::vector<T>& result) const {
    NearbyBelow(position, maxDistance * maxDistance, result);
  }

  void GetAll(std::vector<T>& result) const {
    for (const OctreeObject& e : objects_) result.push_back(e.Obj);
    if (children_) {
      for (const PointOctreeNode& c : *children_) c.GetAll(result);
    }
  }

  // Takes over exactly eight nodes as children; any other count is refused with an error.
  void SetChildren(std::vector<PointOctreeNode> childOctrees) {
    if (childOctrees.size() != 8) {
      detail::LogChildArrayLength(childOctrees.size());
      return;
    }
    children_ = std::make_unique<Children>([&]<std::size_t... I>(std::index_sequence<I...>) {
      return Children{std::move(childOctrees[I])...};
    }(std::make_index_sequence<8>{}));
  }

  bool HasAnyObjects() const {
    if (!objects_.empty()) return true;
    if (children_) {
      for (const PointOctreeNode& c : *children_) {
        if (c.HasAnyObjects()) return true;
      }
    }
    return false;
  }

  int BestFitChild(Vector3 objPos) const { return BestFitChildOf(center_, objPos); }

  // Squared distance from point to the line through the ray (behind the origin too).
  static float SqrDistanceToRay(const Ray& ray, Vector3 point) {
    return Cross(ray.direction, point - ray.origin).LengthSquared();
  }

  // The node that should stand in this node's place; shrinks by one level at most.
  PointOctreeNode* ShrinkIfPossible(float minLength) {
    if (sideLength_ < 2.0f * minLength) return this;
    if (objects_.empty() && !children_) return this;
    int bestFit = -1;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
      const int k = BestFitChild(objects_[i].Pos);
      if (i > 0 && k != bestFit) return this;
      if (bestFit < 0) bestFit = k;
    }
    if (children_) {
      bool childHadContent = false;
      for (int i = 0; i < 8; ++i) {
        if ((*children_)[i].HasAnyObjects()) {
          if (childHadContent) return this;
          if (bestFit >= 0 && bestFit != i) return this;
          childHadContent = true;
          bestFit = i;
        }
      }
      if (bestFit < 0) return this;
      return &(*children_)[bestFit];
    }
    SetValues(sideLength_ * 0.5f, minSize_, ChildBounds(bestFit).Center());
    return this;
  }

  void DrawAllBounds(float depth = 0.0f) const {
    const float tint = depth / 7.0f;
    Draw().SetColor({tint, 0.0f, 1.0f - tint, 1.0f});
    Draw().WireCube(center_, {sideLength_, sideLength_, sideLength_});
    if (children_) {
      for (const PointOctreeNode& c : *children_) c.DrawAllBounds(depth + 1.0f);
    }
    Draw().SetColor({1.0f, 1.0f, 1.0f, 1.0f});
  }

  void DrawAllObjects() const {
    const float tint = sideLength_ / 20.0f;
    Draw().SetColor({0.0f, 1.0f - tint, tint, 0.25f});
    for (const OctreeObject& e : objects_) Draw().Icon(e.Pos, "marker.tif", true);
    if (children_) {
      for (const PointOctreeNode& c : *children_) c.DrawAllObjects();
    }
    Draw().SetColor({1.0f, 1.0f, 1.0f, 1.0f});
  }

 private:
  using Children = std::array<PointOctreeNode, 8>;

  void SetValues(float baseLengthVal, float minSizeVal, Vector3 centerVal) {
    sideLength_ = baseLengthVal;
    minSize_ = minSizeVal;
    center_ = centerVal;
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
    // Descending without a fit test: a point inside a node lies inside the chosen child.
    while (node->children_) node = &(*node->children_)[node->BestFitChild(objPos)];
    node->LeafAdd(std::forward<U>(obj), objPos);
  }

  template <typename U>
  void LeafAdd(U&& obj, Vector3 objPos) {
    if (objects_.size() < static_cast<std::size_t>(NUM_OBJECTS_ALLOWED) ||
        sideLength_ * 0.5f < minSize_) {
      objects_.push_back(OctreeObject{std::forward<U>(obj), objPos});
      return;
    }
    Split();
    if (!children_) {
      detail::LogChildCreationFailed();
      return;
    }
    for (std::size_t i = objects_.size(); i-- > 0;) {
      (*children_)[BestFitChild(objects_[i].Pos)].SubAdd(std::move(objects_[i].Obj),
                                                         objects_[i].Pos);
    }
    objects_.clear();
    objects_.shrink_to_fit();
    (*children_)[BestFitChild(objPos)].SubAdd(std::forward<U>(obj), objPos);
  }

  bool SubRemove(const T& obj, Vector3 objPos) {
    bool removed = EraseFirst(obj);
    if (!removed && children_) {
      removed = (*children_)[BestFitChild(objPos)].SubRemove(obj, objPos);
    }
    if (removed && children_ && ShouldMerge()) Merge();
    return removed;
  }

  bool EraseFirst(const T& obj) {
    for (auto it = objects_.begin(); it != objects_.end(); ++it) {
      if (it->Obj == obj) {
        objects_.erase(it);
        return true;
      }
    }
    return false;
  }

  void Split() {
    const float q = sideLength_ * 0.25f;
    const float l = sideLength_ * 0.5f;
    children_ = std::make_unique<Children>([&]<std::size_t... I>(std::index_sequence<I...>) {
      return Children{
          PointOctreeNode(l, minSize_, center_ + ChildOffset(static_cast<int>(I), q))...};
    }(std::make_index_sequence<8>{}));
  }

  bool ShouldMerge() const {
    std::size_t total = objects_.size();
    for (const PointOctreeNode& c : *children_) {
      if (c.children_) return false;
      total += c.objects_.size();
    }
    return total <= static_cast<std::size_t>(NUM_OBJECTS_ALLOWED);
  }

  void Merge() {
    for (PointOctreeNode& c : *children_) {
      for (std::size_t j = c.objects_.size(); j-- > 0;)
        objects_.push_back(std::move(c.objects_[j]));
    }
    children_.reset();
  }

  void NearbyBelow(const Vector3& position, float sqrMax, std::vector<T>& result) const {
    const Vector3 c = GetBounds().ClosestPoint(position);
    if ((c - position).LengthSquared() > sqrMax) return;
    for (const OctreeObject& e : objects_) {
      if ((position - e.Pos).LengthSquared() <= sqrMax) result.push_back(e.Obj);
    }
    if (children_) {
      for (const PointOctreeNode& c2 : *children_) c2.NearbyBelow(position, sqrMax, result);
    }
  }

  Vector3 center_;
  float sideLength_ = 0.0f;
  float minSize_ = 0.0f;
  std::vector<OctreeObject> objects_;
  std::unique_ptr<Children> children_;
};

}  // namespace hd::octree
