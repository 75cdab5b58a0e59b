// Drives a PointOctree and a plain list of entries through the same random operations and
// reports the first difference, checking the whole tree's invariants after every change.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "choices.h"
#include "octree/point_octree.h"
#include "test_support.h"

namespace hd::octree::testing {

class PointDifferential {
 public:
  using Tree = PointOctree<int>;
  using Node = Tree::Node;

  explicit PointDifferential(Choices& in) : in_(in), tree_(MakeTree(in, log_)) {}

  std::string Run(int steps) {
    if (std::string e = CheckTree(); !e.empty()) return "after construction: " + e;
    for (step_ = 0; step_ < steps && !in_.Exhausted(); ++step_) {
      if (std::string e = Step(); !e.empty()) return Where() + e;
    }
    return {};
  }

  static constexpr int kMaxEntries = 300;

  int Size() const { return static_cast<int>(model_.size()); }
  // Adds the tree refused because growth gave up.
  int Refused() const { return refused_; }

 private:
  struct Entry {
    int id;
    Vector3 pos;
  };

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

  std::string Where() const {
    std::ostringstream s;
    s << "step " << step_ << " (" << op_ << "): ";
    return s.str();
  }

  std::string Step() {
    std::uint32_t pick = in_.Below(100);
    // Past a few hundred entries adds turn into removals, which keeps each check cheap.
    if (Size() > kMaxEntries && pick < 45) pick += 15;
    if (pick < 40) return Add();
    if (pick < 45) return AddDuplicate();
    if (pick < 60) return RemoveAny();
    if (pick < 75) return RemoveAt();
    if (pick < 85) return QueryPosition();
    if (pick < 95) return QueryRay();
    return QueryAll();
  }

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

  std::string AddDuplicate() {
    op_ = "Add duplicate";
    if (model_.empty()) return {};
    const Entry e = model_[in_.Below(static_cast<std::uint32_t>(model_.size()))];
    return AddEntry(e.id, e.pos);
  }

  std::string AddEntry(int id, Vector3 p) {
    const int before = tree_.Count();
    log_.errors.clear();
    tree_.Add(id, p);
    if (tree_.Count() == before + 1) {
      model_.push_back({id, p});
      if (!log_.errors.empty()) return "stored but logged " + log_.errors[0];
    } else if (tree_.Count() != before) {
      return "Count jumped";
    } else if (std::abs(p.y) < 1e8f) {
      return "refused a near position";
    } else if (log_.errors.size() != 1) {
      return "refused without one error";
    } else {
      ++refused_;
    }
    return CheckTree();
  }

  std::string RemoveAny() {
    op_ = "Remove(obj)";
    const int id = PickId();
    const auto it =
        std::find_if(model_.begin(), model_.end(), [&](const Entry& e) { return e.id == id; });
    const bool expected = it != model_.end();
    if (tree_.Remove(id) != expected) return "found " + std::to_string(!expected);
    if (expected) model_.erase(it);
    return CheckTree();
  }

  std::string RemoveAt() {
    op_ = "Remove(obj, pos)";
    const int id = PickId();
    const auto it =
        std::find_if(model_.begin(), model_.end(), [&](const Entry& e) { return e.id == id; });
    const Vector3 p = (it != model_.end() && !in_.OneIn(5)) ? it->pos : in_.Point();
    const bool expected = PathHolds(tree_.Root(), id, p);
    if (expected && it == model_.end()) return "the path holds an entry the model lacks";
    if (tree_.Remove(id, p) != expected) return "found " + std::to_string(!expected);
    if (expected) model_.erase(it);
    return CheckTree();
  }

  std::string QueryPosition() {
    op_ = "position query";
    const Vector3 p = in_.Point();
    const float r = in_.Below(30) * 0.5f;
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
      if (keep(e.pos)) brute.push_back(e.id);
    }
    return SameSet(got, brute);
  }

  // Whether a point behind the origin is found depends on its node, so the check is a
  // sandwich: everything found is near the line, and everything near the ray ahead is found.
  std::string QueryRay() {
    op_ = "ray query";
    const Ray ray(in_.Point(), in_.Direction());
    const float r = in_.Below(30) * 0.5f;
    std::vector<int> got{-1};
    const bool any = tree_.GetNearbyNonAlloc(ray, r, got);
    if (any != !got.empty()) return "GetNearbyNonAlloc's answer disagrees with its list";
    if (got != tree_.GetNearby(ray, r)) return "GetNearby and GetNearbyNonAlloc differ";
    std::vector<int> sorted = got;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> nearLine;
    for (const Entry& e : model_) {
      const float d2 = Node::SqrDistanceToRay(ray, e.pos);
      if (d2 <= r * r) nearLine.push_back(e.id);
      const bool ahead = Dot(e.pos - ray.origin, ray.direction) >= 0.0f;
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

  std::string QueryAll() {
    op_ = "GetAll";
    const std::vector<int> got = tree_.GetAll();
    std::vector<int> preorder;
    Walk(tree_.Root(), [&](const Node::OctreeObject& e) { preorder.push_back(e.Obj); });
    if (got != preorder) return "not in pre-order";
    std::vector<int> brute;
    for (const Entry& e : model_) brute.push_back(e.id);
    return SameSet(got, brute);
  }

  static std::string SameSet(std::vector<int> a, std::vector<int> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a == b) return {};
    return "got " + std::to_string(a.size()) + " results, brute force " + std::to_string(b.size());
  }

  int PickId() {
    if (model_.empty() || in_.OneIn(6)) return nextId_ + static_cast<int>(in_.Below(3));
    return model_[in_.Below(static_cast<std::uint32_t>(model_.size()))].id;
  }

  template <typename F>
  static void Walk(const Node& n, F&& f) {
    for (const auto& e : n.Objects()) f(e);
    if (n.HasChildren()) {
      for (int i = 0; i < 8; ++i) Walk(n.Child(i), f);
    }
  }

  static bool PathHolds(const Node& root, int id, Vector3 p) {
    if (!root.GetBounds().Contains(p)) return false;
    const Node* n = &root;
    while (true) {
      for (const auto& e : n->Objects()) {
        if (e.Obj == id) return true;
      }
      if (!n->HasChildren()) return false;
      n = &n->Child(n->BestFitChild(p));
    }
  }

  std::string CheckTree() {
    if (tree_.Count() != Size()) return "Count " + std::to_string(tree_.Count());
    int total = 0;
    if (std::string e = CheckNode(tree_.Root(), total); !e.empty()) return e;
    if (total != Size()) return "the tree holds " + std::to_string(total) + " entries";
    return {};
  }

  static std::string CheckNode(const Node& n, int& total) {
    const Bounds cube = n.GetBounds();
    total += static_cast<int>(n.Objects().size());
    for (const auto& e : n.Objects()) {
      if (!cube.Contains(e.Pos)) return "an entry outside its node's cube";
    }
    if (!n.HasChildren()) {
      const bool canSplit = n.SideLength() * 0.5f >= n.MinSize();
      if (canSplit && n.Objects().size() > static_cast<std::size_t>(Node::NUM_OBJECTS_ALLOWED)) {
        return "a leaf over capacity";
      }
      return {};
    }
    if (!n.Objects().empty()) return "an inner node holds entries";
    for (int i = 0; i < 8; ++i) {
      const Node& c = n.Child(i);
      if (!(c.GetBounds() == n.ChildBounds(i))) {
        return "child " + std::to_string(i) +
               " is not where the layout puts it: " + Describe(c.GetBounds()) + " instead of " +
               Describe(n.ChildBounds(i));
      }
      if (std::string e = CheckNode(c, total); !e.empty()) return e;
    }
    return {};
  }

  static std::string Describe(const Bounds& b) {
    std::ostringstream s;
    s << "centre (" << b.Center().x << ", " << b.Center().y << ", " << b.Center().z << ") extents ("
      << b.Extents().x << ", " << b.Extents().y << ", " << b.Extents().z << ")";
    return s.str();
  }

  Choices& in_;
  CapturedLog log_;
  Tree tree_;
  bool farAllowed_ = true;
  std::vector<Entry> model_;
  int nextId_ = 0;
  int refused_ = 0;
  int step_ = 0;
  const char* op_ = "";
};

}  // namespace hd::octree::testing
