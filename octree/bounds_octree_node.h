// One node of a loose octree of objects with axis-aligned boxes.
#pragma once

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
class BoundsOctreeNode {
 public:
  struct OctreeObject {
    T Obj;
    ::hd::octree::Bounds Bounds;
  };

  static constexpr int NUM_OBJECTS_ALLOWED = 8;

  BoundsOctreeNode(float baseLengthVal, float minSizeVal, float loosenessVal, Vector3 centerVal) {
    SetValues(baseLengthVal, minSizeVal, loosenessVal, centerVal);
  }
  BoundsOctreeNode(BoundsOctreeNode&&) noexcept = default;
  BoundsOctreeNode& operator=(BoundsOctreeNode&&) noexcept = default;

  Vector3 Center() const { return center_; }
  float BaseLength() const { return baseLength_; }
  float Looseness() const { return looseness_; }
  float MinSize() const { return minSize_; }
  bool HasChildren() const { return children_ != nullptr; }
  // Only while HasChildren().
  const BoundsOctreeNode& Child(int i) const { return children_->nodes[i]; }
  std::span<const OctreeObject> Objects() const { return objects_.View(); }

  // The loose box: the cube enlarged by the looseness.
  Bounds GetBounds() const { return Bounds::FromExtents(center_, {halfAdj_, halfAdj_, halfAdj_}); }

  // The loose box child i has, or would have after a split.
  Bounds ChildBounds(int i) const {
    const float s = (baseLength_ * 0.5f) * looseness_;
    return Bounds(center_ + ChildOffset(i, baseLength_ * 0.25f), {s, s, s});
  }

  BoundsOctreeNode(const BoundsOctreeNode&) = delete;
  BoundsOctreeNode& operator=(const BoundsOctreeNode&) = delete;

  bool Add(const T& obj, const Bounds& objBounds) { return AddImpl(obj, objBounds); }
  // Moves obj only when it is stored.
  bool Add(T&& obj, const Bounds& objBounds) { return AddImpl(std::move(obj), objBounds); }

  bool Remove(const T& obj) {
    bool removed = EraseFirst(obj);
    if (!removed && children_) {
      for (BoundsOctreeNode& c : children_->nodes) {
        if (c.Remove(obj)) {
          removed = true;
          break;
        }
      }
    }
    if (removed && children_ && ShouldMerge()) Merge();
    return removed;
  }

  bool Remove(const T& obj, const Bounds& objBounds) {
    if (!Encapsulates(GetBounds(), objBounds)) return false;
    return SubRemove(obj, objBounds);
  }

  bool IsColliding(const Bounds& checkBounds) const {
    const Box q{checkBounds.Min(), checkBounds.Max()};
    return OverlapsLoose(q) && CollidingBelow(q);
  }

  bool IsColliding(const Ray& checkRay, float maxDistance) const {
    const RayCast ray(checkRay);
    return RayMeets(GetBounds(), ray, maxDistance) && RayCollidingBelow(ray, maxDistance);
  }

  void GetColliding(const Bounds& checkBounds, std::vector<T>& result) const {
    const Box q{checkBounds.Min(), checkBounds.Max()};
    if (OverlapsLoose(q)) CollectBelow(q, result);
  }

  void GetColliding(const Ray& checkRay, std::vector<T>& result, float maxDistance) const {
    const RayCast ray(checkRay);
    if (RayMeets(GetBounds(), ray, maxDistance)) RayCollectBelow(ray, maxDistance, result);
  }

  void GetWithinFrustum(std::span<const Plane> planes, std::vector<T>& result) const {
    if (FrustumOverlapsBox(planes, GetBounds())) FrustumCollectBelow(planes, result);
  }

  // Takes over exactly eight nodes as children; any other count is refused with an error.
  void SetChildren(std::vector<BoundsOctreeNode> childOctrees) {
    if (childOctrees.size() != 8) {
      detail::LogChildArrayLength(childOctrees.size());
      return;
    }
    children_ = MakeChildren([&](std::size_t i) { return std::move(childOctrees[i]); });
  }

  bool HasAnyObjects() const {
    if (!objects_.empty()) return true;
    if (children_) {
      for (const BoundsOctreeNode& c : children_->nodes) {
        if (c.HasAnyObjects()) return true;
      }
    }
    return false;
  }

  int BestFitChild(Vector3 objBoundsCenter) const {
    return BestFitChildOf(center_, objBoundsCenter);
  }

  // The node that should stand in this node's place: this node (possibly halved in place)
  // or the one child that holds everything. Shrinks by one level at most.
  BoundsOctreeNode* ShrinkIfPossible(float minLength) {
    if (baseLength_ < 2.0f * minLength) return this;
    if (objects_.empty() && !children_) return this;
    int bestFit = -1;
    for (std::uint32_t i = 0; i < objects_.size(); ++i) {
      const int k = BestFitChild(objects_[i].Bounds.Center());
      if (i > 0 && k != bestFit) return this;
      if (!Encapsulates(ChildBounds(k), objects_[i].Bounds)) return this;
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
    SetValues(baseLength_ * 0.5f, minSize_, looseness_, ChildBounds(bestFit).Center());
    return this;
  }

  void DrawAllBounds(float depth = 0.0f) const {
    const float tint = depth / 7.0f;
    Draw().SetColor({tint, 0.0f, 1.0f - tint, 1.0f});
    const float adj = halfAdj_ * 2.0f;
    Draw().WireCube(center_, {adj, adj, adj});
    if (children_) {
      for (const BoundsOctreeNode& c : children_->nodes) c.DrawAllBounds(depth + 1.0f);
    }
    Draw().SetColor({1.0f, 1.0f, 1.0f, 1.0f});
  }

  void DrawAllObjects() const {
    const float tint = baseLength_ / 20.0f;
    Draw().SetColor({0.0f, 1.0f - tint, tint, 0.25f});
    for (const OctreeObject& e : objects_) Draw().SolidCube(e.Bounds.Center(), e.Bounds.Size());
    if (children_) {
      for (const BoundsOctreeNode& c : children_->nodes) c.DrawAllObjects();
    }
    Draw().SetColor({1.0f, 1.0f, 1.0f, 1.0f});
  }

 private:
  // The eight children in one block. When they sit exactly where a split puts them
  // (always, except after growth far out where float centres round), their loose boxes
  // follow from this node's own values and searches cull them without touching their memory.
  struct Children {
    std::array<BoundsOctreeNode, 8> nodes;
    bool regular;
  };

  // A query box as corners, computed once per search.
  struct Box {
    Box(Vector3 l, Vector3 h) : lo(l), hi(h), corners(l, h) {}
    Vector3 lo;
    Vector3 hi;
    BoxCorners corners;
  };

  template <typename Make>
  std::unique_ptr<Children> MakeChildren(Make make) const {
    auto block = [&]<std::size_t... I>(std::index_sequence<I...>) {
      return std::unique_ptr<Children>(new Children{{make(I)...}, true});
    }
    (std::make_index_sequence<8>{});
    const float h = ChildHalfAdj();
    for (int i = 0; i < 8; ++i) {
      const BoundsOctreeNode& c = block->nodes[i];
      if (!(c.center_ == ChildCenter(i)) || c.halfAdj_ != h) block->regular = false;
    }
    return block;
  }

  Vector3 ChildCenter(int i) const { return center_ + ChildOffset(i, baseLength_ * 0.25f); }
  float ChildHalfAdj() const { return (looseness_ * (baseLength_ * 0.5f)) * 0.5f; }

  // Child i's loose box, from this node's values when the block is regular.
  Bounds ChildLooseBounds(int i) const {
    if (!children_->regular) return children_->nodes[i].GetBounds();
    const float h = ChildHalfAdj();
    return Bounds::FromExtents(ChildCenter(i), {h, h, h});
  }

  void SetValues(float baseLengthVal, float minSizeVal, float loosenessVal, Vector3 centerVal) {
    baseLength_ = baseLengthVal;
    looseness_ = loosenessVal;
    minSize_ = minSizeVal;
    center_ = centerVal;
    halfAdj_ = (loosenessVal * baseLengthVal) * 0.5f;
  }

  static bool Encapsulates(const Bounds& outerBounds, const Bounds& innerBounds) {
    return outerBounds.Contains(innerBounds.Min()) && outerBounds.Contains(innerBounds.Max());
  }

  template <typename U>
  bool AddImpl(U&& obj, const Bounds& objBounds) {
    if (!Encapsulates(GetBounds(), objBounds)) return false;
    SubAdd(std::forward<U>(obj), objBounds);
    return true;
  }

  template <typename U>
  void SubAdd(U&& obj, const Bounds& objBounds) {
    if (!children_) {
      if (objects_.size() < static_cast<std::uint32_t>(NUM_OBJECTS_ALLOWED) ||
          baseLength_ * 0.5f < minSize_) {
        objects_.PushBack(OctreeObject{std::forward<U>(obj), objBounds});
        return;
      }
      Split();
      if (!children_) {
        detail::LogChildCreationFailed();
        return;
      }
      for (std::uint32_t i = objects_.size(); i-- > 0;) {
        BoundsOctreeNode& c = children_->nodes[BestFitChild(objects_[i].Bounds.Center())];
        if (Encapsulates(c.GetBounds(), objects_[i].Bounds)) {
          const Bounds b = objects_[i].Bounds;
          c.SubAdd(std::move(objects_[i].Obj), b);
          objects_.Erase(i);
        }
      }
    }
    BoundsOctreeNode& c = children_->nodes[BestFitChild(objBounds.Center())];
    if (Encapsulates(c.GetBounds(), objBounds)) {
      c.SubAdd(std::forward<U>(obj), objBounds);
    } else {
      objects_.PushBack(OctreeObject{std::forward<U>(obj), objBounds});
    }
  }

  bool SubRemove(const T& obj, const Bounds& objBounds) {
    bool removed = EraseFirst(obj);
    if (!removed && children_) {
      removed = children_->nodes[BestFitChild(objBounds.Center())].SubRemove(obj, objBounds);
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
    const float l = baseLength_ * 0.5f;
    children_ = MakeChildren([&](std::size_t i) {
      return BoundsOctreeNode(l, minSize_, looseness_, ChildCenter(static_cast<int>(i)));
    });
  }

  bool ShouldMerge() const {
    std::uint32_t total = objects_.size();
    for (const BoundsOctreeNode& c : children_->nodes) {
      if (c.children_) return false;
      total += c.objects_.size();
    }
    return total <= static_cast<std::uint32_t>(NUM_OBJECTS_ALLOWED);
  }

  void Merge() {
    for (BoundsOctreeNode& c : children_->nodes) {
      for (std::uint32_t j = c.objects_.size(); j-- > 0;)
        objects_.PushBack(std::move(c.objects_[j]));
    }
    children_.reset();
  }

  // Searches, defined in bounds_octree_node_search.h.
  bool OverlapsLoose(const Box& q) const;
  static bool Overlaps(const Bounds& b, const Box& q);
  unsigned ChildMask(const Box& q) const;
  bool CollidingBelow(const Box& q) const;
  void CollectBelow(const Box& q, std::vector<T>& result) const;
  bool AnyOwnOverlaps(const Box& q) const;
  void CollectOwn(const Box& q, std::vector<T>& result) const;
  unsigned PrefetchChildren(unsigned mask) const;
  static bool RayMeets(const Bounds& b, const RayCast& ray, float maxDistance);
  bool RayCollidingBelow(const RayCast& ray, float maxDistance) const;
  void RayCollectBelow(const RayCast& ray, float maxDistance, std::vector<T>& result) const;
  void FrustumCollectBelow(std::span<const Plane> planes, std::vector<T>& result) const;

  // Centre and half loose edge first: they are what the searches read.
  Vector3 center_;
  float halfAdj_ = 0.0f;  // looseness * baseLength / 2
  float baseLength_ = 0.0f;
  float looseness_ = 1.0f;
  float minSize_ = 0.0f;
  detail::EntryList<OctreeObject> objects_;
  std::unique_ptr<Children> children_;
};

}  // namespace hd::octree

#include "octree/bounds_octree_node_search.h"
