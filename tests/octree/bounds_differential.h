// The differential run of a BoundsOctree: boxes on a half-unit grid, box, ray and frustum
// queries, and the loose tree's own invariants.
#pragma once

#include <array>
#include <cmath>

#include "differential_base.h"
#include "octree/bounds_octree.h"

namespace hd::octree::testing {

// Its hooks are public so that the shared base can call them.
struct BoundsDifferential : DifferentialBase<BoundsDifferential, BoundsOctree<int>, Bounds> {
  using DifferentialBase::DifferentialBase;

  static constexpr const char* kRemoveAt = "Remove(obj, box)";
  static constexpr const char* kWhat = "box";

  // The braces evaluate the three coordinates from left to right, so choices are consumed in the
  // order written. Reordering the draws would turn the same choices into a different tree. A
  // minimum of 40 exceeds each of the starting sizes.
  static Tree MakeTree(Choices& in, CapturedLog& log) {
    static constexpr float kSizes[] = {1, 2, 4, 10, 16};
    static constexpr float kMins[] = {0.5f, 1, 2, 4, 40};
    static constexpr float kLoose[] = {1, 1.25f, 1.5f, 2, 0.5f, 3};
    const float size = kSizes[in.Below(5)];
    const float minSize = kMins[in.Below(5)];
    const Vector3 centre{in.Coord(), in.Coord(), in.Coord()};
    Tree t(size, centre, minSize, kLoose[in.Below(6)]);
    // Drops what building the tree logged, so that later checks see only warnings from the
    // operations themselves.
    log.warnings.clear();
    return t;
  }

  Bounds RandomBox() {
    const Vector3 c = in_.Point();
    // Each edge is 0 to 4 in half steps. An edge of 0 gives flat boxes, lines or single points,
    // which are stored and queried like the rest.
    const Vector3 size{static_cast<float>(in_.Below(9)) * 0.5f,
                       static_cast<float>(in_.Below(9)) * 0.5f,
                       static_cast<float>(in_.Below(9)) * 0.5f};
    return Bounds(c, size);
  }
  Bounds RandomWhere() { return RandomBox(); }

  Ray RandomRay() { return Ray(in_.Point(), in_.Direction()); }

  // Six planes facing a random inner point, each at a random tilt and offset.
  std::array<Plane, 6> RandomFrustum() {
    const Vector3 inner = in_.Point();
    std::array<Plane, 6> planes;
    for (Plane& p : planes) {
      const Vector3 n = Normalize(in_.Direction());
      const float offset = static_cast<float>(in_.Below(40)) * 0.5f;
      // Chosen so that the inner point's signed distance to the plane equals the offset, 0 to
      // 19.5. With normal (1,0,0), inner x of 3 and offset 2, the distance term is -3 + 2 = -1,
      // and the point gets 3 - 1 = 2.
      p = Plane{n, -Dot(n, inner) + offset};
    }
    return planes;
  }

  std::string Add() {
    op_ = "Add";
    const int id = nextId_++;
    // An unreachable box, once and only while the root is small: each try grows the root 21
    // times, and node centres must stay exact.
    Bounds box = RandomBox();
    // OneIn comes last, so a choice is drawn only when a far box is still possible.
    if (farAllowed_ && tree_.Root().BaseLength() <= 2 && in_.OneIn(4)) {
      box = Bounds({in_.OneIn(2) ? 1e9f : -1e9f, 0, 0}, {1, 1, 1});
      farAllowed_ = false;
    }
    return AddEntry(id, box);
  }

  // The limit lies a factor of ten below the 1e9 centres that Add uses, and the absolute value
  // catches both signs.
  static bool FarOut(const Bounds& box) { return std::abs(box.Center().x) >= 1e8f; }

  std::string QueryA() {
    op_ = "box query";
    const Bounds q = RandomBox();
    return Compare(
        tree_.IsColliding(q), [&](std::vector<int>& out) { tree_.GetColliding(out, q); },
        [&](const Bounds& b) { return b.Intersects(q); });
  }

  std::string QueryB() {
    op_ = "ray query";
    const Ray r = RandomRay();
    // One ray in ten gets a negative limit, the others 0 to 29.5 in half steps. The tree and the
    // plain scan must agree on the negative ones too.
    const float maxDistance = in_.OneIn(10) ? -1.0f : static_cast<float>(in_.Below(60)) * 0.5f;
    return Compare(
        tree_.IsColliding(r, maxDistance),
        [&](std::vector<int>& out) { tree_.GetColliding(out, r, maxDistance); },
        [&](const Bounds& b) {
          float d = 0;
          return b.IntersectRay(r, d) && d <= maxDistance;
        });
  }

  std::string QueryC() {
    op_ = "frustum query";
    const std::array<Plane, 6> planes = RandomFrustum();
    const std::vector<int> got = tree_.GetWithinFrustum(planes);
    const auto keep = [&](const Bounds& b) { return FrustumOverlapsBox(planes, b); };
    return CompareList(got, keep);
  }

  template <typename Fill, typename Keep>
  std::string Compare(bool any, Fill fill, Keep keep) {
    std::vector<int> got{-1};  // results are appended after what is there
    fill(got);
    if (got.empty() || got[0] != -1) return "the list was not appended to";
    got.erase(got.begin());
    if (any != !got.empty()) return "IsColliding disagrees with GetColliding";
    return CompareList(got, keep);
  }

  // Same multiset as the brute-force scan, in the tree's pre-order.
  template <typename Keep>
  std::string CompareList(const std::vector<int>& got, Keep keep) {
    // The expected ids come from the model and not the tree. An entry the tree had lost would be
    // missing from both its answer and the walk below, and only this scan would notice.
    std::vector<int> brute;
    for (const Entry& e : model_) {
      if (keep(e.where)) brute.push_back(e.id);
    }
    std::vector<int> preorder;
    Walk(tree_.Root(), [&](const Node::OctreeObject& e) {
      if (keep(e.Bounds)) preorder.push_back(e.Obj);
    });
    if (got != preorder) return "results not in pre-order";
    return SameSet(got, brute);
  }

  // Testing two opposite corners is enough because both boxes are aligned to the axes.
  static bool Inside(const Bounds& outer, const Bounds& inner) {
    return outer.Contains(inner.Min()) && outer.Contains(inner.Max());
  }
  static bool RootHolds(const Node& root, const Bounds& box) {
    return Inside(root.GetBounds(), box);
  }

  // As in the other checks, an empty string means that no fault was found.
  std::string CheckMore() const {
    if (!(tree_.GetMaxBounds() == tree_.Root().GetBounds())) {
      return "GetMaxBounds is not the root box";
    }
    return {};
  }

  // Adds up entries over the whole recursion, so after a clean pass from the root total holds the
  // tree's entry count. It returns on the first fault, which leaves total incomplete.
  static std::string CheckNode(const Node& n, int& total) {
    const Bounds loose = n.GetBounds();
    total += static_cast<int>(n.Objects().size());
    for (const auto& e : n.Objects()) {
      if (!Inside(loose, e.Bounds)) return "an entry outside its node's loose box";
    }
    if (!n.HasChildren()) return CheckLeaf(n, n.BaseLength());
    for (const auto& e : n.Objects()) {
      // An entry may stay at an inner node only if the loose box of the child chosen by its centre
      // cannot hold it. Fitting some other child does not count.
      if (Inside(n.ChildBounds(n.BestFitChild(e.Bounds.Center())), e.Bounds)) {
        return "an inner node keeps an entry that fits its child";
      }
    }
    for (int i = 0; i < 8; ++i) {
      const Node& c = n.Child(i);
      // Exact comparison works for the edge because halving a float loses nothing at these sizes.
      // The boxes must match exactly too, which is why node centres may not pick up rounding.
      if (!(c.GetBounds() == n.ChildBounds(i)) || c.BaseLength() != n.BaseLength() * 0.5f) {
        return Misplaced(i, c.GetBounds(), n.ChildBounds(i));
      }
      if (std::string e = CheckNode(c, total); !e.empty()) return e;
    }
    return {};
  }
};

}  // namespace hd::octree::testing
