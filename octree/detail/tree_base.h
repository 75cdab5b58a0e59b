// What the two trees share: the count, the root, and growing and shrinking the root. The
// tree type (Tree) supplies MakeNode(context, edge, centre), a node sharing the tree's
// settings and pool, and RootEdge(node), a node's edge before looseness. The settings and
// the pool live in the root's context, which every node of the tree shares.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "octree/child_layout.h"
#include "octree/detail/node_base.h"
#include "octree/geometry.h"
#include "octree/log.h"

namespace hd::octree::detail {

template <typename Tree, typename NodeT, typename T>
class TreeBase {
 public:
  using Node = NodeT;

  int Count() const { return count_; }
  const Node& Root() const { return rootNode_; }

  bool Remove(const T& obj) { return Removed(rootNode_.Remove(obj)); }

  // Moves every entry list into fresh memory that holds just its entries, in the order a
  // search walks the tree. Worth calling once a large batch of adds or removals is done:
  // until then lists keep room to grow and the tree lets up to as much memory lie free as
  // its entries take.
  void ShrinkToFit() {
    if (!fitted_ || rootNode_.Shared()->entries.HasFree()) Relocate(true);
    fitted_ = true;
  }

  void DrawAllBounds() const { rootNode_.DrawAllBounds(0.0f); }
  void DrawAllObjects() const { rootNode_.DrawAllObjects(); }

 protected:
  // nodeArgs are the root node's constructor arguments after its edge and minimum size.
  template <typename... NodeArgs>
  TreeBase(float initialWorldSize, float minNodeSize, NodeArgs&&... nodeArgs)
      : initialSize_(initialWorldSize),
        rootNode_(initialSize_, AdjustedMinSize(minNodeSize, initialWorldSize),
                  std::forward<NodeArgs>(nodeArgs)...) {}

  // Stores obj at where, growing the root toward it as needed (at most 21 times).
  template <typename Where>
  void AddEntry(T obj, const Where& where) {
    int attempts = 0;
    while (!rootNode_.Add(std::move(obj), where)) {
      Grow(KeyPoint(where) - rootNode_.Center());
      if (++attempts > 20) {
        LogAddAborted(attempts - 1);
        return;
      }
    }
    ++count_;
    fitted_ = false;
    Compact();
  }

  bool Removed(bool removed) {
    if (!removed) return false;
    --count_;
    fitted_ = false;
    Shrink();
    Compact();
    return true;
  }

  int count_ = 0;
  // No list has room beyond its count (none changed since the last ShrinkToFit).
  bool fitted_ = true;
  float initialSize_;
  Node rootNode_;

 private:
  static float AdjustedMinSize(float minNodeSize, float initialWorldSize) {
    if (minNodeSize > initialWorldSize) {
      LogMinSizeAdjusted(minNodeSize, initialWorldSize);
      return initialWorldSize;
    }
    return minNodeSize;
  }

  // Doubles the root toward direction; a root with content becomes one of the new root's
  // children, exactly where a split would have put it, so no entry moves.
  void Grow(Vector3 direction) {
    auto* shared = rootNode_.Shared();
    const Vector3 sign{GrowthSign(direction.x), GrowthSign(direction.y), GrowthSign(direction.z)};
    const float oldLength = Tree::RootEdge(rootNode_);
    const float half = oldLength * 0.5f;
    const Vector3 oldCenter = rootNode_.Center();
    const Vector3 center = oldCenter + Vector3{sign.x * half, sign.y * half, sign.z * half};
    Node newRoot = Tree::MakeNode(shared, oldLength * 2.0f, center);
    if (rootNode_.HasAnyObjects()) {
      const int rootPos = newRoot.BestFitChild(oldCenter);
      std::vector<Node> children;
      children.reserve(8);
      for (int i = 0; i < 8; ++i) {
        if (i == rootPos) {
          children.push_back(std::move(rootNode_));
        } else {
          children.push_back(Tree::MakeNode(shared, oldLength, center + ChildOffset(i, half)));
        }
      }
      newRoot.SetChildren(std::move(children));
    }
    rootNode_ = std::move(newRoot);
  }

  // Gives the entry lists a fresh pool once the old one holds too much that is free.
  void Compact() {
    if (rootNode_.Shared()->entries.Wasteful()) Relocate(false);
  }

  // With trim, every list into a block of exactly its entries.
  void Relocate(bool trim) {
    auto* shared = rootNode_.Shared();
    decltype(shared->entries) fresh;
    rootNode_.RelocateEntries(shared, fresh, trim);
    shared->entries.Swap(fresh);
  }

  void Shrink() {
    Node* n = rootNode_.ShrinkIfPossible(initialSize_);
    if (n != &rootNode_) {
      Node keep = std::move(*n);
      rootNode_ = std::move(keep);
    }
  }
};

}  // namespace hd::octree::detail
