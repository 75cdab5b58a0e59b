// The part of a differential run both trees share: a tree and a plain list of entries
// driven through the same random operations, the first difference reported, and the whole
// tree's invariants checked after every change. The derived class supplies:
//   static Tree MakeTree(Choices&, CapturedLog&)     the tree under test
//   std::string Add(), QueryA(), QueryB(), QueryC()  its own operations
//   Where RandomWhere()                              a box or position to remove at
//   static bool FarOut(const Where&)                 beyond what growth may reach
//   static bool RootHolds(const Node&, const Where&) what the root's Remove accepts
//   static std::string CheckNode(const Node&, int& total), std::string CheckMore()
//   static constexpr const char* kRemoveAt, kWhat     the names of Remove(obj, where), of Where
#pragma once

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "choices.h"
#include "octree/geometry.h"
#include "test_support.h"

namespace hd::octree::testing {

// The point a child is chosen by.
inline Vector3 KeyOf(const Bounds& b) {
  return b.Center();
}
inline Vector3 KeyOf(Vector3 p) {
  return p;
}

template <typename Derived, typename TreeT, typename Where>
class DifferentialBase {
 public:
  using Tree = TreeT;
  using Node = typename Tree::Node;

  explicit DifferentialBase(Choices& in) : in_(in), tree_(Derived::MakeTree(in, log_)) {}

  // Runs up to steps operations; returns the first difference found, or "" when none.
  std::string Run(int steps) {
    if (std::string e = CheckTree(); !e.empty()) return "after construction: " + e;
    for (step_ = 0; step_ < steps && !in_.Exhausted(); ++step_) {
      if (std::string e = Step(); !e.empty()) return WhereNow() + e;
    }
    return {};
  }

  static constexpr int kMaxEntries = 300;

  int Size() const { return static_cast<int>(model_.size()); }
  // Adds the tree refused because growth gave up.
  int Refused() const { return refused_; }

 protected:
  struct Entry {
    int id;
    Where where;
  };

  Derived& Self() { return static_cast<Derived&>(*this); }

  std::string WhereNow() const {
    std::ostringstream s;
    s << "step " << step_ << " (" << op_ << "): ";
    return s.str();
  }

  std::string Step() {
    std::uint32_t pick = in_.Below(100);
    // Past a few hundred entries adds turn into removals, which keeps each check cheap.
    if (Size() > kMaxEntries && pick < 45) pick += 15;
    if (pick < 40) return Self().Add();
    if (pick < 45) return AddDuplicate();
    if (pick < 60) return RemoveAny();
    if (pick < 75) return RemoveAt();
    if (pick < 85) return Self().QueryA();
    if (pick < 95) return Self().QueryB();
    return Self().QueryC();
  }

  std::string AddDuplicate() {
    op_ = "Add duplicate";
    if (model_.empty()) return {};
    const Entry e = model_[in_.Below(static_cast<std::uint32_t>(model_.size()))];
    return AddEntry(e.id, e.where);
  }

  std::string AddEntry(int id, const Where& where) {
    const int before = tree_.Count();
    log_.errors.clear();
    tree_.Add(id, where);
    if (tree_.Count() == before + 1) {
      model_.push_back({id, where});
      if (!log_.errors.empty()) return "stored but logged " + log_.errors[0];
    } else if (tree_.Count() != before) {
      return "Count jumped";
    } else if (!Derived::FarOut(where)) {
      return std::string("refused a near ") + Derived::kWhat;
    } else if (log_.errors.size() != 1) {
      return "refused without one error";
    } else {
      ++refused_;
    }
    return CheckTree();
  }

  typename std::vector<Entry>::iterator Find(int id) {
    return std::find_if(model_.begin(), model_.end(), [&](const Entry& e) { return e.id == id; });
  }

  std::string RemoveAny() {
    op_ = "Remove(obj)";
    const int id = PickId();
    const auto it = Find(id);
    const bool expected = it != model_.end();
    if (tree_.Remove(id) != expected) return "found " + std::to_string(!expected);
    if (expected) model_.erase(it);
    return CheckTree();
  }

  std::string RemoveAt() {
    op_ = Derived::kRemoveAt;
    const int id = PickId();
    const auto it = Find(id);
    const Where where = (it != model_.end() && !in_.OneIn(5)) ? it->where : Self().RandomWhere();
    const bool expected = PathHolds(tree_.Root(), id, where);
    if (expected && it == model_.end()) return "the path holds an entry the model lacks";
    if (tree_.Remove(id, where) != expected) return "found " + std::to_string(!expected);
    if (expected) {
      // Duplicates share their place, so any entry of this id stands for the removed one.
      model_.erase(it);
    }
    return CheckTree();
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

  // Whether the entry sits where Remove(obj, where) looks: the own list of each node on
  // the path that where's centre selects, below a root that accepts where.
  static bool PathHolds(const Node& root, int id, const Where& where) {
    if (!Derived::RootHolds(root, where)) return false;
    const Vector3 key = KeyOf(where);
    const Node* n = &root;
    while (true) {
      for (const auto& e : n->Objects()) {
        if (e.Obj == id) return true;
      }
      if (!n->HasChildren()) return false;
      n = &n->Child(n->BestFitChild(key));
    }
  }

  std::string CheckTree() {
    if (tree_.Count() != Size()) return "Count " + std::to_string(tree_.Count());
    if (std::string e = Self().CheckMore(); !e.empty()) return e;
    int total = 0;
    if (std::string e = Derived::CheckNode(tree_.Root(), total); !e.empty()) return e;
    if (total != Size()) return "the tree holds " + std::to_string(total) + " entries";
    return {};
  }

  // A leaf that could split holds no more than the limit.
  static std::string CheckLeaf(const Node& n, float edge) {
    const bool canSplit = edge * 0.5f >= n.MinSize();
    if (canSplit && n.Objects().size() > static_cast<std::size_t>(Node::NUM_OBJECTS_ALLOWED)) {
      return "a leaf over capacity";
    }
    return {};
  }

  static std::string Misplaced(int i, const Bounds& got, const Bounds& expected) {
    return "child " + std::to_string(i) + " is not where the layout puts it: " + Describe(got) +
           " instead of " + Describe(expected);
  }

  static std::string Describe(const Bounds& b) {
    std::ostringstream s;
    s << "centre (" << b.Center().x << ", " << b.Center().y << ", " << b.Center().z << ") extents ("
      << b.Extents().x << ", " << b.Extents().y << ", " << b.Extents().z << ")";
    return s.str();
  }

  static std::string SameSet(std::vector<int> a, std::vector<int> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a == b) return {};
    return "got " + std::to_string(a.size()) + " results, brute force " + std::to_string(b.size());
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
