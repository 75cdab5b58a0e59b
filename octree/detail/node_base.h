// What the two node types share: the entry list, the block of eight children, and the
// steps of removal, merging, shrinking and debug drawing that depend only on those. The
// node type (Node) supplies the geometry through a few private hooks; this base is its
// friend and reaches them through Self().
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "octree/detail/pool.h"
#include "octree/entry_list.h"
#include "octree/geometry.h"
#include "octree/log.h"

namespace hd::octree::detail {

template <typename Tree, typename NodeT, typename T>
class TreeBase;

// An entry stored with its position.
template <typename T>
struct PointEntry {
  T Obj;
  Vector3 Pos;
};

// The point a child is chosen by: a box's centre, or the position itself.
constexpr Vector3 KeyPoint(const Bounds& b) {
  return b.Center();
}
constexpr Vector3 KeyPoint(Vector3 p) {
  return p;
}
template <typename E>
requires requires(const E& e) {
  e.Bounds;
}
constexpr Vector3 KeyPoint(const E& e) {
  return e.Bounds.Center();
}
template <typename T>
constexpr Vector3 KeyPoint(const PointEntry<T>& e) {
  return e.Pos;
}

// Hooks a Node provides (private, with this base as friend):
//   int BestFitChild(Vector3) const                  the child a point goes to
//   float EdgeLength() const                         the node's edge before looseness
//   bool IsRegularChild(int i, const Node&) const    child i sits where a split puts it
//   Node MakeChild(int i) const                      an empty child i, as a split makes it
//   bool EntryFitsChild(const Object&, int) const    an entry may move into that child
//   void HalveToward(int i)                          become child i's cube in place
//   void DrawOwnBox() const, void DrawEntry(const Object&) const
//
// Layout is the entry lists' layout (entry_list.h). The node's fields: one link word and
// the entry list, 16 bytes before the node type's own centre and edge. The link of a leaf
// is the tree's shared context (settings and pools); that of a node with children is its
// child block, which starts with the same context pointer, so the context is one load
// away either way. Bit 0 marks a child block, bit 1 a block whose children all sit where
// a split puts them, bit 2 one whose children all share the node's context.
template <typename Node, typename T, typename Layout>
class NodeBase {
 public:
  using OctreeObject = typename Layout::Object;

  static constexpr int NUM_OBJECTS_ALLOWED = 8;

  bool HasChildren() const { return (children_.bits & kHasChildren) != 0; }
  // Only while HasChildren().
  const Node& Child(int i) const { return children_->nodes[static_cast<std::size_t>(i)]; }
  typename Layout::View Objects() const { return objects_.View(); }
  // The smallest edge a split may make.
  float MinSize() const { return Shared()->minSize; }

  bool Remove(const T& obj) {
    bool removed = EraseFirst(obj);
    if (!removed && children_) {
      for (Node& c : children_->nodes) {
        if (c.Remove(obj)) {
          removed = true;
          break;
        }
      }
    }
    if (removed && children_ && ShouldMerge()) Merge();
    return removed;
  }

  // Takes over exactly eight nodes as children; any other count is refused with an error.
  void SetChildren(std::vector<Node> childOctrees) {
    if (childOctrees.size() != 8) {
      LogChildArrayLength(childOctrees.size());
      return;
    }
    DropChildren();
    MakeChildren([&](std::size_t i) { return std::move(childOctrees[i]); });
  }

  bool HasAnyObjects() const {
    if (!objects_.empty()) return true;
    if (children_) {
      for (const Node& c : children_->nodes) {
        if (c.HasAnyObjects()) return true;
      }
    }
    return false;
  }

  // The node that should stand in this node's place: this node (possibly halved in place)
  // or the one child that holds everything. Shrinks by one level at most.
  Node* ShrinkIfPossible(float minLength) {
    Node& self = Self();
    if (self.EdgeLength() < 2.0f * minLength) return &self;
    if (objects_.empty() && !children_) return &self;
    int bestFit = -1;
    for (std::uint32_t i = 0; i < objects_.size(); ++i) {
      const int k = self.BestFitChild(KeyPoint(objects_[i]));
      if (i > 0 && k != bestFit) return &self;
      if (!self.EntryFitsChild(objects_[i], k)) return &self;
      if (bestFit < 0) bestFit = k;
    }
    if (children_) {
      bool childHadContent = false;
      for (int i = 0; i < 8; ++i) {
        if (Child(i).HasAnyObjects()) {
          if (childHadContent) return &self;
          if (bestFit >= 0 && bestFit != i) return &self;
          childHadContent = true;
          bestFit = i;
        }
      }
      if (bestFit < 0) return &self;
      // The caller adopts it in this node's place.
      return &children_->nodes[static_cast<std::size_t>(bestFit)];
    }
    self.HalveToward(bestFit);
    return &self;
  }

  void DrawAllBounds(float depth = 0.0f) const {
    const float tint = depth / 7.0f;
    Draw().SetColor({tint, 0.0f, 1.0f - tint, 1.0f});
    Self().DrawOwnBox();
    if (children_) {
      for (const Node& c : children_->nodes) c.DrawAllBounds(depth + 1.0f);
    }
    Draw().SetColor({1.0f, 1.0f, 1.0f, 1.0f});
  }

  void DrawAllObjects() const {
    const float tint = Self().EdgeLength() / 20.0f;
    Draw().SetColor({0.0f, 1.0f - tint, tint, 0.25f});
    for (const auto& e : objects_.View()) Self().DrawEntry(e);
    if (children_) {
      for (const Node& c : children_->nodes) c.DrawAllObjects();
    }
    Draw().SetColor({1.0f, 1.0f, 1.0f, 1.0f});
  }

 protected:
  template <typename, typename, typename>
  friend class TreeBase;

  using Entry = typename Layout::Entry;
  using Context = TreeContext<Layout::kAlign>;

  // A node of a tree, sharing the tree's context.
  explicit NodeBase(Context* shared) : children_{reinterpret_cast<std::uintptr_t>(shared)} {
    ++shared->refs;
  }
  // A node on its own, with a context of its own.
  NodeBase(float looseness, float minSize) : NodeBase(new Context(looseness, minSize)) {}
  // Copies are refused, so the node types are move-only as well. A node moved from holds
  // nothing, not even a context.
  NodeBase(NodeBase&& o) noexcept
      : children_{std::exchange(o.children_.bits, 0)}, objects_(std::move(o.objects_)) {}
  NodeBase& operator=(NodeBase&& o) noexcept {
    if (this != &o) {
      Release();
      children_.bits = std::exchange(o.children_.bits, 0);
      objects_ = std::move(o.objects_);
    }
    return *this;
  }
  NodeBase(const NodeBase&) = delete;
  NodeBase& operator=(const NodeBase&) = delete;
  ~NodeBase() { Release(); }

  // The eight children in one block, after the context of the node that owns it (a child
  // built on its own keeps a context of its own). When they sit exactly where a split puts
  // them (always, except after growth far out where float centres round), their boxes
  // follow from the parent's own values and searches cull them without touching their
  // memory: Regular().
  struct Children {
    Context* ctx;
    std::array<Node, 8> nodes;
  };

  // The link word: tests true and reaches the block while the node has children.
  struct Link {
    std::uintptr_t bits = 0;
    explicit operator bool() const { return (bits & kHasChildren) != 0; }
    Children* operator->() const { return get(); }
    Children* get() const { return reinterpret_cast<Children*>(bits & ~kLinkTags); }
  };

  Pool<Layout::kAlign>& Memory() { return Shared()->entries; }
  // Both a context and a child block begin with the context's address. Null only for a
  // node moved from.
  Context* Shared() const {
    const std::uintptr_t at = children_.bits & ~kLinkTags;
    return at ? *reinterpret_cast<Context* const*>(at) : nullptr;
  }
  // Only while HasChildren().
  bool Regular() const { return (children_.bits & kRegular) != 0; }
  // Only while HasChildren(): every child shares this node's context.
  bool SameContext() const { return (children_.bits & kSameContext) != 0; }

  Node& Self() { return static_cast<Node&>(*this); }
  const Node& Self() const { return static_cast<const Node&>(*this); }

  // Gives a leaf the eight children make(0) to make(7).
  template <typename Make>
  void MakeChildren(Make make) {
    Context* ctx = Shared();
    void* memory = ctx->blocks.Allocate(ChildrenBytes());
    auto block = [&]<std::size_t... I>(std::index_sequence<I...>) {
      return ::new (memory) Children{ctx, {make(I)...}};
    }
    (std::make_index_sequence<8>{});
    std::uintptr_t link =
        reinterpret_cast<std::uintptr_t>(block) | kHasChildren | kRegular | kSameContext;
    for (int i = 0; i < 8; ++i) {
      const Node& c = block->nodes[static_cast<std::size_t>(i)];
      if (!Self().IsRegularChild(i, c)) link &= ~kRegular;
      if (c.Shared() != ctx) link &= ~kSameContext;
    }
    children_.bits = link;
  }

  // A leaf keeps a new entry itself while under the limit, or when too small to split.
  bool LeafKeeps() const {
    return objects_.size() < static_cast<std::uint32_t>(NUM_OBJECTS_ALLOWED) ||
           Self().EdgeLength() * 0.5f < MinSize();
  }

  // Gives a full leaf its eight children; false, with an error, when none came of it.
  bool SplitLeaf() {
    MakeChildren([&](std::size_t i) { return Self().MakeChild(static_cast<int>(i)); });
    if (children_) return true;
    LogChildCreationFailed();
    return false;
  }

  // The child a point leads to; only while HasChildren().
  Node& ChildFor(Vector3 p) {
    return children_->nodes[static_cast<std::size_t>(Self().BestFitChild(p))];
  }

  // Looks only along the path that where's key point selects.
  template <typename Where>
  bool SubRemove(const T& obj, const Where& where) {
    bool removed = EraseFirst(obj);
    if (!removed && children_) removed = ChildFor(KeyPoint(where)).SubRemove(obj, where);
    if (removed && children_ && ShouldMerge()) Merge();
    return removed;
  }

  bool EraseFirst(const T& obj) {
    for (std::uint32_t i = 0; i < objects_.size(); ++i) {
      if (objects_.Obj(i) == obj) {
        objects_.Erase(Memory(), i);
        return true;
      }
    }
    return false;
  }

  bool ShouldMerge() const {
    std::uint32_t total = objects_.size();
    for (const Node& c : children_->nodes) {
      if (c.children_) return false;
      total += c.objects_.CountAtLeast();
    }
    // Most removals stop here, before reading any child's block.
    if (total > static_cast<std::uint32_t>(NUM_OBJECTS_ALLOWED)) return false;
    for (const Node& c : children_->nodes) {
      const std::uint32_t known = c.objects_.CountAtLeast();
      if (known == decltype(objects_)::kCountTagMax) total += c.objects_.size() - known;
    }
    return total <= static_cast<std::uint32_t>(NUM_OBJECTS_ALLOWED);
  }

  void Merge() {
    for (Node& c : children_->nodes) {
      for (std::uint32_t j = c.objects_.size(); j-- > 0;) {
        objects_.PushBack(Memory(), c.objects_.Take(j));
      }
    }
    DropChildren();
  }

  // Moves the entry lists of this node and those below that share ctx into fresh, in
  // pre-order, so a search also reads them in about the order it meets them; with trim,
  // each into a block of exactly its entries.
  void RelocateEntries(Context* ctx, Pool<Layout::kAlign>& fresh, bool trim) {
    if (Shared() == ctx) objects_.Relocate(ctx->entries, fresh, trim);
    if (children_) {
      for (const Node& c : children_->nodes) PrefetchNode(c);
      for (Node& c : children_->nodes) c.RelocateEntries(ctx, fresh, trim);
    }
  }

  void DropChildren() {
    if (!children_) return;
    Children* block = children_.get();
    Context* ctx = block->ctx;
    std::destroy_at(block);
    ctx->blocks.Free(block, ChildrenBytes());
    children_.bits = reinterpret_cast<std::uintptr_t>(ctx);
  }

  // Starts loading what a chosen child will read, so that the children's misses overlap.
  static void PrefetchNode(const Node& c) {
    if (!c.objects_.empty()) Prefetch(c.objects_.data());
    if (c.children_) Prefetch(c.children_.get());
  }

  static constexpr std::uintptr_t kHasChildren = 1;
  static constexpr std::uintptr_t kRegular = 2;
  static constexpr std::uintptr_t kSameContext = 4;
  static constexpr std::uintptr_t kLinkTags = 7;
  static_assert(alignof(Context) >= 8 && Layout::kAlign >= 8);

  Link children_;
  EntryList<Layout> objects_;

 private:
  static constexpr std::size_t ChildrenBytes() {
    return Pool<Layout::kAlign>::Round(sizeof(Children));
  }

  void Release() {
    if (!children_.bits) return;
    DropChildren();
    Context* ctx = Shared();
    objects_.Clear(ctx->entries);
    if (--ctx->refs == 0) delete ctx;
    children_.bits = 0;
  }
};

}  // namespace hd::octree::detail
