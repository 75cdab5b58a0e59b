// The differential run of a PointOctree: positions, distance and ray-line searches,
// GetAll, and the tree's own invariants (entries only in leaves).
#pragma once

#include <cmath>

#include "differential_base.h"
#include "octree/point_octree.h"

namespace hd::octree::testing {

// Its hooks are public so that the shared base can call them.
struct PointDifferential : DifferentialBase<PointDifferential, PointOctree<int>, Vector3> {
  using DifferentialBase::DifferentialBase;

  // Sizes are powers of two so that node centres stay exact even after the tree has grown
  // as far as it can.
  static Tree MakeTree(Choices& in, CapturedLog& log) {
    static constexpr float kSizes[] = {1, 2, 4};
    static constexpr float kMins[] = {1, 2, 8};
    const float size = kSizes[in.Below(3)];
    const float minSize = kMins[in.Below(3)];
    Tree t(size, {in.Coord(), in.Coord(), in.Coord()}, minSize);
    log.warnings.clear();
    return t;
  }

  Vector3 RandomWhere() { return in_.Point(); }

  std::string Add() {
    op_ = "Add";
    // An unreachable position, once and only while the root is small: each try grows the
    // root 21 times, and node centres must stay exact.
    Vector3 p = in_.Point();
    if (farAllowed_ && tree_.Root().SideLength() <= 4 && in_.OneIn(4)) {
      p = {0, in_.OneIn(2) ? 1e9f : -1e9f, 0};
      farAllowed_ = false;
    }
    return AddEntry(nextId_++, p);
  }

  static bool FarOut(Vector3 p) { return std::abs(p.y) >= 1e8f; }

  std::string QueryA() {
    op_ = "position query";
    const Vector3 p = in_.Point();
    const float r = static_cast<float>(in_.Below(30)) * 0.5f;
    std::vector<int> got{-1};
    const bool any = tree_.GetNearbyNonAlloc(p, r, got);
    if (any != !got.empty()) return "GetNearbyNonAlloc's answer disagrees with its list";
    if (got != tree_.GetNearby(p, r)) return "GetNearby and GetNearbyNonAlloc differ";
    const auto keep = [&](Vector3 q) { return (p - q).LengthSquared() <= r * r; };
    std::vector<int> preorder;
    Walk(tree_.Root(), [&](const Node::OctreeObject& e) {
      if (keep(e.Pos)) preorder.push_back(e.Obj);
    });
    if (got != preorder) return "results not in pre-order";
    std::vector<int> brute;
    for (const Entry& e : model_) {
      if (keep(e.where)) brute.push_back(e.id);
    }
    return SameSet(got, brute);
  }

  // Whether a point behind the origin is found depends on its node, so the check is a
  // sandwich: everything found is near the line, and everything near the ray ahead is found.
  std::string QueryB() {
    op_ = "ray query";
    const Ray ray(in_.Point(), in_.Direction());
    const float r = static_cast<float>(in_.Below(30)) * 0.5f;
    std::vector<int> got{-1};
    const bool any = tree_.GetNearbyNonAlloc(ray, r, got);
    if (any != !got.empty()) return "GetNearbyNonAlloc's answer disagrees with its list";
    if (got != tree_.GetNearby(ray, r)) return "GetNearby and GetNearbyNonAlloc differ";
    std::vector<int> sorted = got;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> nearLine;
    for (const Entry& e : model_) {
      const float d2 = Node::SqrDistanceToRay(ray, e.where);
      if (d2 <= r * r) nearLine.push_back(e.id);
      const bool ahead = Dot(e.where - ray.origin, ray.direction) >= 0.0f;
      const float inner = r * 0.99f;
      if (ahead && d2 <= inner * inner && !std::binary_search(sorted.begin(), sorted.end(), e.id)) {
        return "missed an entry near the ray ahead of its origin";
      }
    }
    std::sort(nearLine.begin(), nearLine.end());
    if (!std::includes(nearLine.begin(), nearLine.end(), sorted.begin(), sorted.end())) {
      return "found an entry far from the line";
    }
    return {};
  }

  std::string QueryC() {
    op_ = "GetAll";
    const std::vector<int> got = tree_.GetAll();
    std::vector<int> preorder;
    Walk(tree_.Root(), [&](const Node::OctreeObject& e) { preorder.push_back(e.Obj); });
    if (got != preorder) return "not in pre-order";
    std::vector<int> brute;
    for (const Entry& e : model_) brute.push_back(e.id);
    return SameSet(got, brute);
  }

  static constexpr const char* kRemoveAt = "Remove(obj, pos)";
  static constexpr const char* kWhat = "position";
  static bool RootHolds(const Node& root, Vector3 p) { return root.GetBounds().Contains(p); }

  std::string CheckMore() const { return {}; }

  static std::string CheckNode(const Node& n, int& total) {
    const Bounds cube = n.GetBounds();
    total += static_cast<int>(n.Objects().size());
    for (const auto& e : n.Objects()) {
      if (!cube.Contains(e.Pos)) return "an entry outside its node's cube";
    }
    if (!n.HasChildren()) return CheckLeaf(n, n.SideLength());
    if (!n.Objects().empty()) return "an inner node holds entries";
    for (int i = 0; i < 8; ++i) {
      const Node& c = n.Child(i);
      if (!(c.GetBounds() == n.ChildBounds(i))) {
        return Misplaced(i, c.GetBounds(), n.ChildBounds(i));
      }
      if (std::string e = CheckNode(c, total); !e.empty()) return e;
    }
    return {};
  }
};

}  // namespace hd::octree::testing
