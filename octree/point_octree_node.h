// One node of an octree of objects at points. Entries live only in leaves.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "octree/child_layout.h"
#include "octree/entry_list.h"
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
  // Only while HasChildren().
  const PointOctreeNode& Child(int i) const { return children_->nodes[i]; }
  std::span<const OctreeObject> Objects() const { return objects_.View(); }

  PointOctreeNode(const PointOctreeNode&) = delete;
  PointOctreeNode& operator=(const PointOctreeNode&) = delete;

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
      for (PointOctreeNode& c : children_->nodes) {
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
    const RayCast cast(ray);
    if (Enlarged(GetBounds(), maxDistance).IntersectRay(cast)) {
      RayNearbyBelow(ray, cast, maxDistance, result);
    }
  }

  void GetNearby(const Vector3& position, float maxDistance, std::vector<T>& result) const {
    NearbyIfReached(position, maxDistance * maxDistance, result);
  }

  void GetAll(std::vector<T>& result) const {
    for (const OctreeObject& e : objects_) result.push_back(e.Obj);
    if (children_) {
      for (const PointOctreeNode& c : children_->nodes) c.GetAll(result);
    }
  }

  // Takes over exactly eight nodes as children; any other count is refused with an error.
  void SetChildren(std::vector<PointOctreeNode> childOctrees) {
    if (childOctrees.size() != 8) {
      detail::LogChildArrayLength(childOctrees.size());
      return;
    }
    children_ = MakeChildren([&](std::size_t i) { return std::move(childOctrees[i]); });
  }

  bool HasAnyObjects() const {
    if (!objects_.empty()) return true;
    if (children_) {
      for (const PointOctreeNode& c : children_->nodes) {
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
    for (std::uint32_t i = 0; i < objects_.size(); ++i) {
      const int k = BestFitChild(objects_[i].Pos);
      if (i > 0 && k != bestFit) return this;
      if (bestFit < 0) bestFit = k;
    }
    if (children_) {
      bool childHadContent = false;
      for (int i = 0; i < 8; ++i) {
        if (children_->nodes[i].HasAnyObjects()) {
          if (childHadContent) return this;
          if (bestFit >= 0 && bestFit != i) return this;
          childHadContent = true;
          bestFit = i;
        }
      }
      if (bestFit < 0) return this;
      // The caller adopts it in this node's place.
      return &children_->nodes[bestFit];
    }
    SetValues(sideLength_ * 0.5f, minSize_, ChildBounds(bestFit).Center());
    return this;
  }

  void DrawAllBounds(float depth = 0.0f) const {
    const float tint = depth / 7.0f;
    Draw().SetColor({tint, 0.0f, 1.0f - tint, 1.0f});
    Draw().WireCube(center_, {sideLength_, sideLength_, sideLength_});
    if (children_) {
      for (const PointOctreeNode& c : children_->nodes) c.DrawAllBounds(depth + 1.0f);
    }
    Draw().SetColor({1.0f, 1.0f, 1.0f, 1.0f});
  }

  void DrawAllObjects() const {
    const float tint = sideLength_ / 20.0f;
    Draw().SetColor({0.0f, 1.0f - tint, tint, 0.25f});
    for (const OctreeObject& e : objects_) Draw().Icon(e.Pos, "marker.tif", true);
    if (children_) {
      for (const PointOctreeNode& c : children_->nodes) c.DrawAllObjects();
    }
    Draw().SetColor({1.0f, 1.0f, 1.0f, 1.0f});
  }

 private:
  // The eight children in one block; regular when they sit exactly where a split puts them,
  // so that searches can cull them from this node's own values.
  struct Children {
    std::array<PointOctreeNode, 8> nodes;
    bool regular;
  };

  template <typename Make>
  std::unique_ptr<Children> MakeChildren(Make make) const {
    auto block = [&]<std::size_t... I>(std::index_sequence<I...>) {
      return std::unique_ptr<Children>(new Children{{make(I)...}, true});
    }
    (std::make_index_sequence<8>{});
    for (int i = 0; i < 8; ++i) {
      const PointOctreeNode& c = block->nodes[i];
      if (!(c.center_ == ChildCenter(i)) || c.sideLength_ != sideLength_ * 0.5f) {
        block->regular = false;
      }
    }
    return block;
  }

  Vector3 ChildCenter(int i) const { return center_ + ChildOffset(i, sideLength_ * 0.25f); }

  Bounds ChildCube(int i) const {
    if (!children_->regular) return children_->nodes[i].GetBounds();
    const float s = sideLength_ * 0.5f;
    return Bounds(ChildCenter(i), {s, s, s});
  }

  // The cube with each face moved out by maxDistance.
  static Bounds Enlarged(Bounds b, float maxDistance) {
    b.Expand({2.0f * maxDistance, 2.0f * maxDistance, 2.0f * maxDistance});
    return b;
  }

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
    // No fit test on the way down: a point inside a node lies inside the chosen child.
    while (node->children_) node = &node->children_->nodes[node->BestFitChild(objPos)];
    node->LeafAdd(std::forward<U>(obj), objPos);
  }

  template <typename U>
  void LeafAdd(U&& obj, Vector3 objPos) {
    if (objects_.size() < static_cast<std::uint32_t>(NUM_OBJECTS_ALLOWED) ||
        sideLength_ * 0.5f < minSize_) {
      objects_.PushBack(OctreeObject{std::forward<U>(obj), objPos});
      return;
    }
    Split();
    if (!children_) {
      detail::LogChildCreationFailed();
      return;
    }
    for (std::uint32_t i = objects_.size(); i-- > 0;) {
      const Vector3 p = objects_[i].Pos;
      children_->nodes[BestFitChild(p)].SubAdd(std::move(objects_[i].Obj), p);
    }
    objects_.Clear();
    children_->nodes[BestFitChild(objPos)].SubAdd(std::forward<U>(obj), objPos);
  }

  bool SubRemove(const T& obj, Vector3 objPos) {
    bool removed = EraseFirst(obj);
    if (!removed && children_) {
      removed = children_->nodes[BestFitChild(objPos)].SubRemove(obj, objPos);
    }
    if (removed && children_ && ShouldMerge()) Merge();
    return removed;
  }

  bool EraseFirst(const T& obj) {
    for (std::uint32_t i = 0; i < objects_.size(); ++i) {
      if (objects_[i].Obj == obj) {
        objects_.Erase(i);
        return true;
      }
    }
    return false;
  }

  void Split() {
    const float l = sideLength_ * 0.5f;
    children_ = MakeChildren([&](std::size_t i) {
      return PointOctreeNode(l, minSize_, ChildCenter(static_cast<int>(i)));
    });
  }

  bool ShouldMerge() const {
    std::uint32_t total = objects_.size();
    for (const PointOctreeNode& c : children_->nodes) {
      if (c.children_) return false;
      total += c.objects_.size();
    }
    return total <= static_cast<std::uint32_t>(NUM_OBJECTS_ALLOWED);
  }

  void Merge() {
    for (PointOctreeNode& c : children_->nodes) {
      for (std::uint32_t j = c.objects_.size(); j-- > 0;)
        objects_.PushBack(std::move(c.objects_[j]));
    }
    children_.reset();
  }

  // Searches, defined in point_octree_node_search.h.
  void NearbyOwn(const Vector3& position, float sqrMax, std::vector<T>& result) const;
  void NearbyBelow(const Vector3& position, float sqrMax, std::vector<T>& result) const;
  void NearbyIfReached(const Vector3& position, float sqrMax, std::vector<T>& result) const;
  void RayNearbyBelow(const Ray& ray, const RayCast& cast, float maxDistance,
                      std::vector<T>& result) const;

  // Centre and edge first: they are what the searches read.
  Vector3 center_;
  float sideLength_ = 0.0f;
  float minSize_ = 0.0f;
  detail::EntryList<OctreeObject> objects_;
  std::unique_ptr<Children> children_;
};

}  // namespace hd::octree

#include "octree/point_octree_node_search.h"
