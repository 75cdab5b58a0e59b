// Drives a BoundsOctree and a plain list of entries through the same random operations and
// reports the first difference, checking the whole tree's invariants after every change.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "choices.h"
#include "octree/bounds_octree.h"
#include "test_support.h"

namespace hd::octree::testing {

class BoundsDifferential {
 public:
  using Tree = BoundsOctree<int>;
  using Node = Tree::Node;

  explicit BoundsDifferential(Choices& in) : in_(in), tree_(MakeTree(in, log_)) {}

  // Runs up to steps operations; returns the first difference found, or "" when none.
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
    Bounds box;
  };

  static Tree MakeTree(Choices& in, CapturedLog& log) {
    static constexpr float kSizes[] = {1, 2, 4, 10, 16};
    static constexpr float kMins[] = {0.5f, 1, 2, 4, 40};
    static constexpr float kLoose[] = {1, 1.25f, 1.5f, 2, 0.5f, 3};
    const float size = kSizes[in.Below(5)];
    const float minSize = kMins[in.Below(5)];
    const Vector3 centre{in.Coord(), in.Coord(), in.Coord()};
    Tree t(size, centre, minSize, kLoose[in.Below(6)]);
    log.warnings.clear();
    return t;
  }

  std::string Where() const {
    std::ostringstream s;
    s << "step " << step_ << " (" << op_ << "): ";
    return s.str();
  }

  Bounds RandomBox() {
    const Vector3 c = in_.Point();
    const Vector3 size{in_.Below(9) * 0.5f, in_.Below(9) * 0.5f, in_.Below(9) * 0.5f};
    return Bounds(c, size);
  }

  Ray RandomRay() { return Ray(in_.Point(), in_.Direction()); }

  // Six planes facing a random inner point, each at a random tilt and offset.
  std::array<Plane, 6> RandomFrustum() {
    const Vector3 inner = in_.Point();
    std::array<Plane, 6> planes;
    for (Plane& p : planes) {
      const Vector3 n = Normalize(in_.Direction());
      const float offset = in_.Below(40) * 0.5f;
      p = Plane{n, -Dot(n, inner) + offset};
    }
    return planes;
  }

  std::string Step() {
    std::uint32_t pick = in_.Below(100);
    // Past a few hundred entries adds turn into removals, which keeps each check cheap.
    if (Size() > kMaxEntries && pick < 45) pick += 15;
    if (pick < 40) return Add();
    if (pick < 45) return AddDuplicate();
    if (pick < 60) return RemoveAny();
    if (pick < 75) return RemoveWithBox();
    if (pick < 85) return QueryBox();
    if (pick < 95) return QueryRay();
    return QueryFrustum();
  }

  std::string Add() {
    op_ = "Add";
    const int id = nextId_++;
    // An unreachable box, once and only while the root is small: each try grows the root 21
    // times, and node centres must stay exact.
    Bounds box = RandomBox();
    if (farAllowed_ && tree_.Root().BaseLength() <= 2 && in_.OneIn(4)) {
      box = Bounds({in_.OneIn(2) ? 1e9f : -1e9f, 0, 0}, {1, 1, 1});
      farAllowed_ = false;
    }
    return AddEntry(id, box);
  }

  std::string AddDuplicate() {
    op_ = "Add duplicate";
    if (model_.empty()) return {};
    const Entry e = model_[in_.Below(static_cast<std::uint32_t>(model_.size()))];
    return AddEntry(e.id, e.box);
  }

  std::string AddEntry(int id, const Bounds& box) {
    const int before = tree_.Count();
    log_.errors.clear();
    tree_.Add(id, box);
    if (tree_.Count() == before + 1) {
      model_.push_back({id, box});
      if (!log_.errors.empty()) return "stored but logged " + log_.errors[0];
    } else if (tree_.Count() != before) {
      return "Count jumped";
    } else if (std::abs(box.Center().x) < 1e8f) {
      return "refused a near box";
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

  std::string RemoveWithBox() {
    op_ = "Remove(obj, box)";
    const int id = PickId();
    const auto it =
        std::find_if(model_.begin(), model_.end(), [&](const Entry& e) { return e.id == id; });
    const Bounds box = (it != model_.end() && !in_.OneIn(5)) ? it->box : RandomBox();
    const bool expected = PathHolds(tree_.Root(), id, box);
    if (expected && it == model_.end()) return "the path holds an entry the model lacks";
    if (tree_.Remove(id, box) != expected) return "found " + std::to_string(!expected);
    if (expected) {
      // Duplicates share their box, so any entry of this id stands for the removed one.
      model_.erase(it);
    }
    return CheckTree();
  }

  std::string QueryBox() {
    op_ = "box query";
    const Bounds q = RandomBox();
    return Compare(
        tree_.IsColliding(q), [&](std::vector<int>& out) { tree_.GetColliding(out, q); },
        [&](const Bounds& b) { return b.Intersects(q); });
  }

  std::string QueryRay() {
    op_ = "ray query";
    const Ray r = RandomRay();
    const float maxDistance = in_.OneIn(10) ? -1.0f : in_.Below(60) * 0.5f;
    return Compare(
        tree_.IsColliding(r, maxDistance),
        [&](std::vector<int>& out) { tree_.GetColliding(out, r, maxDistance); },
        [&](const Bounds& b) {
          float d = 0;
          return b.IntersectRay(r, d) && d <= maxDistance;
        });
  }

  std::string QueryFrustum() {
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
    std::vector<int> brute;
    for (const Entry& e : model_) {
      if (keep(e.box)) brute.push_back(e.id);
    }
    std::vector<int> preorder;
    Walk(tree_.Root(), [&](const Node::OctreeObject& e) {
      if (keep(e.Bounds)) preorder.push_back(e.Obj);
    });
    if (got != preorder) return "results not in pre-order";
    std::vector<int> sorted = got;
    std::sort(sorted.begin(), sorted.end());
    std::sort(brute.begin(), brute.end());
    if (sorted != brute) {
      return "got " + std::to_string(sorted.size()) + " results, brute force " +
             std::to_string(brute.size());
    }
    return {};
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

  // Whether the entry sits where Remove(obj, box) looks: the own list of each node on the
  // path that the box's centre selects, below a root whose loose box holds the box.
  static bool PathHolds(const Node& root, int id, const Bounds& box) {
    const auto inside = [](const Bounds& outer, const Bounds& inner) {
      return outer.Contains(inner.Min()) && outer.Contains(inner.Max());
    };
    if (!inside(root.GetBounds(), box)) return false;
    const Node* n = &root;
    while (true) {
      for (const auto& e : n->Objects()) {
        if (e.Obj == id) return true;
      }
      if (!n->HasChildren()) return false;
      n = &n->Child(n->BestFitChild(box.Center()));
    }
  }

  std::string CheckTree() {
    if (tree_.Count() != Size()) return "Count " + std::to_string(tree_.Count());
    if (!(tree_.GetMaxBounds() == tree_.Root().GetBounds()))
      return "GetMaxBounds is not the root box";
    int total = 0;
    if (std::string e = CheckNode(tree_.Root(), total); !e.empty()) return e;
    if (total != Size()) return "the tree holds " + std::to_string(total) + " entries";
    return {};
  }

  static std::string CheckNode(const Node& n, int& total) {
    const Bounds loose = n.GetBounds();
    const auto inside = [](const Bounds& outer, const Bounds& inner) {
      return outer.Contains(inner.Min()) && outer.Contains(inner.Max());
    };
    total += static_cast<int>(n.Objects().size());
    for (const auto& e : n.Objects()) {
      if (!inside(loose, e.Bounds)) return "an entry outside its node's loose box";
    }
    if (!n.HasChildren()) {
      const bool canSplit = n.BaseLength() * 0.5f >= n.MinSize();
      if (canSplit && n.Objects().size() > static_cast<std::size_t>(Node::NUM_OBJECTS_ALLOWED)) {
        return "a leaf over capacity";
      }
      return {};
    }
    for (const auto& e : n.Objects()) {
      if (inside(n.ChildBounds(n.BestFitChild(e.Bounds.Center())), e.Bounds)) {
        return "an inner node keeps an entry that fits its child";
      }
    }
    for (int i = 0; i < 8; ++i) {
      const Node& c = n.Child(i);
      if (!(c.GetBounds() == n.ChildBounds(i)) || c.BaseLength() != n.BaseLength() * 0.5f) {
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
