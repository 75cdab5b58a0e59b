// One node of a loose octree of objects with axis-aligned boxes.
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
  const BoundsOctreeNode& Child(int i) const { return (*children_)[i]; }
  std::span<const OctreeObject> Objects() const { return objects_; }

  // The loose box: the cube enlarged by the looseness.
  Bounds GetBounds() const { return Bounds::FromExtents(center_, {halfAdj_, halfAdj_, halfAdj_}); }

  // The loose box child i has, or would have after a split.
  Bounds ChildBounds(int i) const {
    const float s = (baseLength_ * 0.5f) * looseness_;
    return Bounds(center_ + ChildOffset(i, baseLength_ * 0.25f), {s, s, s});
  }

  bool Add(const T& obj, const Bounds& objBounds) { return AddImpl(obj, objBounds); }
  // Moves obj only when it is stored.
  bool Add(T&& obj, const Bounds& objBounds) { return AddImpl(std::move(obj), objBounds); }

  bool Remove(const T& obj) {
    bool removed = EraseFirst(obj);
    if (!removed && children_) {
      for (BoundsOctreeNode& c : *children_) {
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
    float d = 0.0f;
    if (!GetBounds().IntersectRay(checkRay, d) || d > maxDistance) return false;
    for (const OctreeObject& e : objects_) {
      if (e.Bounds.IntersectRay(checkRay, d) && d <= maxDistance) return true;
    }
    if (children_) {
      for (const BoundsOctreeNode& c : *children_) {
        if (c.IsColliding(checkRay, maxDistance)) return true;
      }
    }
    return false;
  }

  void GetColliding(const Bounds& checkBounds, std::vector<T>& result) const {
    const Box q{checkBounds.Min(), checkBounds.Max()};
    if (OverlapsLoose(q)) CollectBelow(q, result);
  }

  void GetColliding(const Ray& checkRay, std::vector<T>& result, float maxDistance) const {
    float d = 0.0f;
    if (!GetBounds().IntersectRay(checkRay, d) || d > maxDistance) return;
    for (const OctreeObject& e : objects_) {
      if (e.Bounds.IntersectRay(checkRay, d) && d <= maxDistance) result.push_back(e.Obj);
    }
    if (children_) {
      for (const BoundsOctreeNode& c : *children_) c.GetColliding(checkRay, result, maxDistance);
    }
  }

  void GetWithinFrustum(std::span<const Plane> planes, std::vector<T>& result) const {
    if (!FrustumOverlapsBox(planes, GetBounds())) return;
    for (const OctreeObject& e : objects_) {
      if (FrustumOverlapsBox(planes, e.Bounds)) result.push_back(e.Obj);
    }
    if (children_) {
      for (const BoundsOctreeNode& c : *children_) c.GetWithinFrustum(planes, result);
    }
  }

  // Takes over exactly eight nodes as children; any other count is refused with an error.
  void SetChildren(std::vector<BoundsOctreeNode> childOctrees) {
    if (childOctrees.size() != 8) {
      detail::LogChildArrayLength(childOctrees.size());
      return;
    }
    children_ = std::make_unique<Children>(MakeChildren(childOctrees));
  }

  bool HasAnyObjects() const {
    if (!objects_.empty()) return true;
    if (children_) {
      for (const BoundsOctreeNode& c : *children_) {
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
    for (std::size_t i = 0; i < objects_.size(); ++i) {
      const int k = BestFitChild(objects_[i].Bounds.Center());
      if (i > 0 && k != bestFit) return this;
      if (!Encapsulates(ChildBounds(k), objects_[i].Bounds)) return this;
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
    SetValues(baseLength_ * 0.5f, minSize_, looseness_, ChildBounds(bestFit).Center());
    return this;
  }

  void DrawAllBounds(float depth = 0.0f) const {
    const float tint = depth / 7.0f;
    Draw().SetColor({tint, 0.0f, 1.0f - tint, 1.0f});
    const float adj = halfAdj_ * 2.0f;
    Draw().WireCube(center_, {adj, adj, adj});
    if (children_) {
      for (const BoundsOctreeNode& c : *children_) c.DrawAllBounds(depth + 1.0f);
    }
    Draw().SetColor({1.0f, 1.0f, 1.0f, 1.0f});
  }

  void DrawAllObjects() const {
    const float tint = baseLength_ / 20.0f;
    Draw().SetColor({0.0f, 1.0f - tint, tint, 0.25f});
    for (const OctreeObject& e : objects_) Draw().SolidCube(e.Bounds.Center(), e.Bounds.Size());
    if (children_) {
      for (const BoundsOctreeNode& c : *children_) c.DrawAllObjects();
    }
    Draw().SetColor({1.0f, 1.0f, 1.0f, 1.0f});
  }

 private:
  using Children = std::array<BoundsOctreeNode, 8>;

  // A query box as corners, computed once per search.
  struct Box {
    Vector3 lo;
    Vector3 hi;
  };

  static Children MakeChildren(std::vector<BoundsOctreeNode>& nodes) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return Children{std::move(nodes[I])...};
    }
    (std::make_index_sequence<8>{});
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
      if (objects_.size() < static_cast<std::size_t>(NUM_OBJECTS_ALLOWED) ||
          baseLength_ * 0.5f < minSize_) {
        objects_.push_back(OctreeObject{std::forward<U>(obj), objBounds});
        return;
      }
      Split();
      if (!children_) {
        detail::LogChildCreationFailed();
        return;
      }
      for (std::size_t i = objects_.size(); i-- > 0;) {
        BoundsOctreeNode& c = (*children_)[BestFitChild(objects_[i].Bounds.Center())];
        if (Encapsulates(c.GetBounds(), objects_[i].Bounds)) {
          c.SubAdd(std::move(objects_[i].Obj), objects_[i].Bounds);
          objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(i));
        }
      }
    }
    BoundsOctreeNode& c = (*children_)[BestFitChild(objBounds.Center())];
    if (Encapsulates(c.GetBounds(), objBounds)) {
      c.SubAdd(std::forward<U>(obj), objBounds);
    } else {
      objects_.push_back(OctreeObject{std::forward<U>(obj), objBounds});
    }
  }

  bool SubRemove(const T& obj, const Bounds& objBounds) {
    bool removed = EraseFirst(obj);
    if (!removed && children_) {
      removed = (*children_)[BestFitChild(objBounds.Center())].SubRemove(obj, objBounds);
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
    const float q = baseLength_ * 0.25f;
    const float l = baseLength_ * 0.5f;
    children_ = std::make_unique<Children>([&]<std::size_t... I>(std::index_sequence<I...>) {
      return Children{BoundsOctreeNode(l, minSize_, looseness_,
                                       center_ + ChildOffset(static_cast<int>(I), q))...};
    }(std::make_index_sequence<8>{}));
  }

  bool ShouldMerge() const {
    std::size_t total = objects_.size();
    for (const BoundsOctreeNode& c : *children_) {
      if (c.children_) return false;
      total += c.objects_.size();
    }
    return total <= static_cast<std::size_t>(NUM_OBJECTS_ALLOWED);
  }

  void Merge() {
    for (BoundsOctreeNode& c : *children_) {
      for (std::size_t j = c.objects_.size(); j-- > 0;)
        objects_.push_back(std::move(c.objects_[j]));
    }
    children_.reset();
  }

  bool OverlapsLoose(const Box& q) const {
    return center_.x - halfAdj_ <= q.hi.x && center_.x + halfAdj_ >= q.lo.x &&
           center_.y - halfAdj_ <= q.hi.y && center_.y + halfAdj_ >= q.lo.y &&
           center_.z - halfAdj_ <= q.hi.z && center_.z + halfAdj_ >= q.lo.z;
  }

  static bool Overlaps(const Bounds& b, const Box& q) {
    const Vector3 lo = b.Min();
    const Vector3 hi = b.Max();
    return lo.x <= q.hi.x && hi.x >= q.lo.x && lo.y <= q.hi.y && hi.y >= q.lo.y && lo.z <= q.hi.z &&
           hi.z >= q.lo.z;
  }

  // The searches below run once the node's own loose box is known to overlap.
  bool CollidingBelow(const Box& q) const {
    for (const OctreeObject& e : objects_) {
      if (Overlaps(e.Bounds, q)) return true;
    }
    if (children_) {
      for (const BoundsOctreeNode& c : *children_) {
        if (c.OverlapsLoose(q) && c.CollidingBelow(q)) return true;
      }
    }
    return false;
  }

  void CollectBelow(const Box& q, std::vector<T>& result) const {
    for (const OctreeObject& e : objects_) {
      if (Overlaps(e.Bounds, q)) result.push_back(e.Obj);
    }
    if (children_) {
      for (const BoundsOctreeNode& c : *children_) {
        if (c.OverlapsLoose(q)) c.CollectBelow(q, result);
      }
    }
  }

  Vector3 center_;
  float baseLength_ = 0.0f;
  float looseness_ = 1.0f;
  float minSize_ = 0.0f;
  float halfAdj_ = 0.0f;  // half the loose edge, looseness * baseLength / 2
  std::vector<OctreeObject> objects_;
  std::unique_ptr<Children> children_;
};

}  // namespace hd::octree
