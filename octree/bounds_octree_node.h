// One node of a loose octree of objects with axis-aligned boxes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "octree/child_layout.h"
#include "octree/detail/box_entries.h"
#include "octree/detail/node_base.h"
#include "octree/entry_list.h"
#include "octree/geometry.h"
#include "octree/log.h"
#include "octree/view_volume.h"

namespace hd::octree {

// Only declared, because bounds_octree.h includes this header and the friend line needs just the
// name.
template <typename T>
class BoundsOctree;

namespace detail {
template <typename T>
using BoxNodeLayout = BoxLayout<T, (alignof(T) > 8 ? alignof(T) : 8)>;
}  // namespace detail

// A cube with its own entries and, after a split, eight children; the base class holds both and
// calls back through the hooks below. An entry that does not fit the child chosen by its centre
// stays in the parent. The public searches test this node's loose box, then each parent filters
// its children, so the Below methods take their own box as passed.
template <typename T>
class BoundsOctreeNode : public detail::NodeBase<BoundsOctreeNode<T>, T, detail::BoxNodeLayout<T>> {
  using Base = detail::NodeBase<BoundsOctreeNode<T>, T, detail::BoxNodeLayout<T>>;
  using Layout = detail::BoxNodeLayout<T>;
  friend Base;
  friend class BoundsOctree<T>;

 public:
  using Base::NUM_OBJECTS_ALLOWED;
  using typename Base::OctreeObject;

  BoundsOctreeNode(float baseLengthVal, float minSizeVal, float loosenessVal, Vector3 centerVal)
      : Base(loosenessVal, minSizeVal), center_(centerVal), baseLength_(baseLengthVal) {}

  Vector3 Center() const { return center_; }
  float BaseLength() const { return baseLength_; }
  // Kept once per tree.
  float Looseness() const { return this->Shared()->looseness; }
  using Base::MinSize;

  // The loose box: the cube enlarged by the looseness.
  Bounds GetBounds() const {
    // Edge 10 with looseness 1.5 gives h = 7.5, a box 15 wide around the same centre.
    const float h = HalfAdj();
    return Bounds::FromExtents(center_, {h, h, h});
  }

  // The loose box child i has, or would have after a split.
  Bounds ChildBounds(int i) const {
    // A full size, not a half as in GetBounds: edge 10 with looseness 1.5 gives 7.5.
    const float s = (baseLength_ * 0.5f) * Looseness();
    return Bounds(center_ + ChildOffset(i, baseLength_ * 0.25f), {s, s, s});
  }

  bool Add(const T& obj, const Bounds& objBounds) { return AddImpl(obj, objBounds); }
  // Moves obj only when it is stored.
  bool Add(T&& obj, const Bounds& objBounds) { return AddImpl(std::move(obj), objBounds); }

  using Base::Remove;
  bool Remove(const T& obj, const Bounds& objBounds) {
    // Add refuses such boxes, so the descent is skipped. Passing a box other than the stored one
    // can therefore give false although obj is in the tree.
    if (!Encapsulates(GetBounds(), objBounds)) return false;
    return this->SubRemove(obj, objBounds);
  }

  bool IsColliding(const Bounds& checkBounds) const {
    const Box q{checkBounds.Min(), checkBounds.Max()};
    const float loose = Looseness();
    return OverlapsLoose(q, loose) && CollidingBelow(q, loose);
  }

  bool IsColliding(const Ray& checkRay, float maxDistance) const {
    const RayCast ray(checkRay);
    const float loose = Looseness();
    return RayMeets(GetBounds(), ray, maxDistance) && RayCollidingBelow(ray, maxDistance, loose);
  }

  void GetColliding(const Bounds& checkBounds, std::vector<T>& result) const {
    const Box q{checkBounds.Min(), checkBounds.Max()};
    const float loose = Looseness();
    if (OverlapsLoose(q, loose)) CollectBelow(q, loose, result);
  }

  void GetColliding(const Ray& checkRay, std::vector<T>& result, float maxDistance) const {
    const RayCast ray(checkRay);
    const float loose = Looseness();
    if (RayMeets(GetBounds(), ray, maxDistance)) RayCollectBelow(ray, maxDistance, loose, result);
  }

  void GetWithinFrustum(std::span<const Plane> planes, std::vector<T>& result) const {
    const ViewVolume volume(planes);
    if (volume.Overlaps(GetBounds())) FrustumCollectBelow(volume, Looseness(), result);
  }

  int BestFitChild(Vector3 objBoundsCenter) const {
    return BestFitChildOf(center_, objBoundsCenter);
  }

 private:
  using Base::children_;
  using Base::objects_;
  using Children = typename Base::Children;
  using Entry = typename Base::Entry;
  using Context = typename Base::Context;

  // A node of a tree, with the tree's settings.
  BoundsOctreeNode(Context* shared, float baseLengthVal, Vector3 centerVal)
      : Base(shared), center_(centerVal), baseLength_(baseLengthVal) {}

  // A query box as corners, computed once per search.
  struct Box {
    // lo and hi serve the node tests, corners the scans over stored entries.
    Box(Vector3 l, Vector3 h) : lo(l), hi(h), corners(l, h) {}
    Vector3 lo;
    Vector3 hi;
    BoxCorners corners;
  };

  // Hooks of the shared node code.
  float EdgeLength() const { return baseLength_; }
  // Compared without tolerance: the short path of the searches derives all eight child boxes from
  // the parent alone, which holds only for children at exactly this centre and size.
  bool IsRegularChild(int i, const BoundsOctreeNode& c) const {
    return c.center_ == ChildCenter(i) && c.HalfAdj() == ChildHalfAdj();
  }
  // Edge 8 at the origin gives children of edge 4, with child 0 centred at (-2, 2, -2).
  BoundsOctreeNode MakeChild(int i) const {
    return BoundsOctreeNode(this->Shared(), baseLength_ * 0.5f, ChildCenter(i));
  }
  bool EntryFitsChild(const OctreeObject& e, int i) const {
    return Encapsulates(ChildBounds(i), e.Bounds);
  }
  void HalveToward(int i) {
    // Taken before the edge is halved, because ChildBounds works from the current edge and centre.
    const Vector3 c = ChildBounds(i).Center();
    baseLength_ = baseLength_ * 0.5f;
    center_ = c;
  }
  void DrawOwnBox() const {
    const float adj = HalfAdj() * 2.0f;
    Draw().WireCube(center_, {adj, adj, adj});
  }
  void DrawEntry(const OctreeObject& e) const {
    Draw().SolidCube(e.Bounds.Center(), e.Bounds.Size());
  }

  Vector3 ChildCenter(int i) const { return center_ + ChildOffset(i, baseLength_ * 0.25f); }
  // looseness * edge / 2, for this node and for its children.
  float HalfAdj() const { return HalfAdj(Looseness()); }
  float ChildHalfAdj() const { return ChildHalfAdj(Looseness()); }
  // The same with the looseness the searches carry down, saving a load per node.
  float HalfAdj(float loose) const { return (loose * baseLength_) * 0.5f; }
  // Grouped as HalfAdj would compute it in a child of half the edge, so both round alike and
  // IsRegularChild can compare exactly.
  float ChildHalfAdj(float loose) const { return (loose * (baseLength_ * 0.5f)) * 0.5f; }
  // A child's looseness, from this node's own loose.
  float ChildLooseness(const BoundsOctreeNode& c, float loose) const {
    // A child with another context may have another looseness, so loose cannot be handed on to it.
    return this->SameContext() ? loose : c.Looseness();
  }

  static bool Encapsulates(const Bounds& outerBounds, const Bounds& innerBounds) {
    // For axis-aligned boxes the two extreme corners suffice: with both inside, everything between
    // them is too.
    return outerBounds.Contains(innerBounds.Min()) && outerBounds.Contains(innerBounds.Max());
  }

  template <typename U>
  bool AddImpl(U&& obj, const Bounds& objBounds) {
    // Nothing has been moved yet when this fails, so the caller still has its object and can try
    // again.
    if (!Encapsulates(GetBounds(), objBounds)) return false;
    SubAdd(std::forward<U>(obj), objBounds);
    return true;
  }

  // Expects the box to fit this node's loose box, as checked by AddImpl or by the parent before
  // the call.
  template <typename U>
  void SubAdd(U&& obj, const Bounds& objBounds) {
    if (!children_) {
      if (this->LeafKeeps()) {
        objects_.PushBack(this->Memory(), Entry{std::forward<U>(obj), objBounds});
        return;
      }
      if (!this->SplitLeaf()) return;
      // Handed down from the last to the first; those that stay keep their order.
      std::uint64_t moved = 0;
      for (std::uint32_t i = objects_.size(); i-- > 0;) {
        const Bounds b = objects_[i].Bounds;
        BoundsOctreeNode& c = this->ChildFor(b.Center());
        if (Encapsulates(c.GetBounds(), b)) {
          c.SubAdd(std::move(objects_.Obj(i)), b);
          // Entries below 64 are marked and removed together after the loop; later ones are erased
          // at once. As i runs downward, erasing 70 shifts only entries already visited, and the
          // marked indices stay valid.
          if (i < 64) {
            moved |= std::uint64_t{1} << i;
          } else {
            objects_.Erase(this->Memory(), i);
          }
        }
      }
      objects_.EraseMarked(this->Memory(), moved);
    }
    // Reached both by a node that already had children and by one just split, so the new entry
    // follows the same rule as the old ones.
    BoundsOctreeNode& c = this->ChildFor(objBounds.Center());
    if (Encapsulates(c.GetBounds(), objBounds)) {
      c.SubAdd(std::forward<U>(obj), objBounds);
    } else {
      // At the origin with edge 8 and looseness 1, a unit box centred at (0.2, 1, -1) starts at x
      // = -0.3, outside child 1, and stays here. With looseness 1.5 that child reaches to x = -1
      // and takes it.
      objects_.PushBack(this->Memory(), Entry{std::forward<U>(obj), objBounds});
    }
  }

  // Searches, defined in bounds_octree_node_search.h. loose is this node's looseness.
  bool OverlapsLoose(const Box& q, float loose) const;
  // For edge 8 at the origin, looseness 1 and a query from (1, 1, 1) to (2, 2, 2), the axis masks
  // 0xAA, 0xCC and 0x0F leave 0x08: child 3.
  unsigned ChildMask(const Box& q, float loose) const;
  bool CollidingBelow(const Box& q, float loose) const;
  void CollectBelow(const Box& q, float loose, std::vector<T>& result) const;
  // Stops at the first hit, where CollectOwn goes through them all.
  bool AnyOwnOverlaps(const Box& q) const;
  void CollectOwn(const Box& q, std::vector<T>& result) const;
  // Returns mask unchanged, so a loop can start from the call.
  unsigned PrefetchChildren(unsigned mask) const;
  // maxDistance is inclusive: a box entered at exactly that distance counts.
  static bool RayMeets(const Bounds& b, const RayCast& ray, float maxDistance);
  unsigned RayChildMask(const RayCast& ray, float maxDistance, float loose) const;
  bool RayCollidingBelow(const RayCast& ray, float maxDistance, float loose) const;
  // Appends own entries first, then the children's by index, so results are not sorted by
  // distance.
  void RayCollectBelow(const RayCast& ray, float maxDistance, float loose,
                       std::vector<T>& result) const;
  // Each entry is tested by itself, even when its node lies wholly inside the volume.
  void FrustumCollectBelow(const ViewVolume& volume, float loose, std::vector<T>& result) const;

  // Centre and edge of the cube before looseness; the loose boxes are worked out from them on each
  // use.
  Vector3 center_;
  float baseLength_ = 0.0f;
};

}  // namespace hd::octree

#include "octree/bounds_octree_node_search.h"
