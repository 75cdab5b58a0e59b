// The entry list of a node: one pointer to a block in the tree's pool that holds a header
// word and room for entries. While a tree is being built a list keeps room to grow (up to
// the next power of two up to 8 entries, then up to the next multiple of 8), so an add
// seldom moves it; Trim() moves it into a block of exactly its count, which it keeps on
// removal, until an add needs room again. Order is kept on removal. How the entries lie in
// the block comes from a layout: AosLayout puts them side by side; the box layout
// (box_entries.h) gives each of the boxes' six floats an array of its own, as long as the
// block's room (its stride), so a search tests several boxes at a time.
//
// Adding or removing needs the pool the block came from, so the owner frees the list with
// Clear(pool) before it goes; moving a list only moves the pointer.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

#include "octree/detail/pool.h"

namespace hd::octree::detail {

// A hint to start loading memory a search is about to read.
inline void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// The first bytes of every block: the header word, the count and the kTrimmed bit.
constexpr std::size_t kCountBytes = sizeof(std::uint32_t);
// Set in the header word of a list whose room is exactly its count.
constexpr std::uint32_t kTrimmed = 0x8000'0000u;

constexpr std::size_t AlignUp(std::size_t n, std::size_t a) {
  return (n + a - 1) / a * a;
}

// Entries side by side after the header; the stride does not move them.
template <typename E, std::size_t A>
struct AosLayout {
  static constexpr std::size_t kAlign = A;
  using Entry = E;
  using Object = E;
  using View = std::span<const E>;
  static constexpr std::size_t kHead = AlignUp(kCountBytes, alignof(E));

  // A block with room for cap entries.
  static std::size_t Bytes(std::uint32_t cap) {
    return Pool<kAlign>::Round(kHead + cap * sizeof(E));
  }
  // The list keeps a copy of the header word beside its pointer, so an add reads nothing
  // from a block that is seldom in cache; it costs each point node 8 bytes.
  static constexpr bool kCountBeside = true;
  static E* At(std::byte* b, std::uint32_t i) {
    return std::launder(reinterpret_cast<E*>(b + kHead)) + i;
  }
  static const E* At(const std::byte* b, std::uint32_t i) {
    return std::launder(reinterpret_cast<const E*>(b + kHead)) + i;
  }

  static void Construct(std::byte* b, std::uint32_t, std::uint32_t i, E&& e) {
    ::new (static_cast<void*>(At(b, i))) E(std::move(e));
  }
  static void Move(std::byte* from, std::uint32_t, std::uint32_t i, std::byte* to, std::uint32_t,
                   std::uint32_t j) {
    ::new (static_cast<void*>(At(to, j))) E(std::move(*At(from, i)));
    std::destroy_at(At(from, i));
  }
  // The first n entries, from a block to another.
  static void MoveAll(std::byte* from, std::uint32_t, std::byte* to, std::uint32_t,
                      std::uint32_t n) {
    if constexpr (std::is_trivially_copyable_v<E>) {
      std::memcpy(static_cast<void*>(At(to, 0)), At(from, 0), sizeof(E) * n);
    } else {
      for (std::uint32_t i = 0; i < n; ++i) Move(from, 0, i, to, 0, i);
    }
  }
  static void Destroy(std::byte* b, std::uint32_t, std::uint32_t i) { std::destroy_at(At(b, i)); }
  // Whether EraseInPlace may also narrow the block's stride.
  static constexpr bool kNarrowsInPlace = true;
  // Removes entry i of n within the block, keeping the order.
  static void EraseInPlace(std::byte* b, std::uint32_t, std::uint32_t, std::uint32_t n,
                           std::uint32_t i) {
    std::destroy_at(At(b, i));
    for (std::uint32_t j = i + 1; j < n; ++j) {
      ::new (static_cast<void*>(At(b, j - 1))) E(std::move(*At(b, j)));
      std::destroy_at(At(b, j));
    }
  }
  static auto& Obj(std::byte* b, std::uint32_t, std::uint32_t i) { return At(b, i)->Obj; }
  static const E& Get(const std::byte* b, std::uint32_t, std::uint32_t i) { return *At(b, i); }
  static E Take(std::byte* b, std::uint32_t, std::uint32_t i) { return std::move(*At(b, i)); }
  static View MakeView(const std::byte* b, std::uint32_t, std::uint32_t n) {
    if (!b) return {};
    return {At(b, 0), n};
  }
};

template <typename Layout>
class EntryList {
 public:
  static constexpr std::size_t kAlign = Layout::kAlign;
  using Entry = typename Layout::Entry;

  // The room a growing list of n entries keeps.
  static constexpr std::uint32_t Room(std::uint32_t n) {
    if (n == 0) return 0;
    return n <= 8 ? std::bit_ceil(n) : (n + 7) & ~7u;
  }

  // The largest count CountAtLeast() tells exactly.
  static constexpr std::uint32_t kCountTagMax = 7;

  EntryList() = default;
  EntryList(EntryList&& o) noexcept
      : bits_(std::exchange(o.bits_, 0)), word_(std::exchange(o.word_, Word{})) {}
  // Only onto an empty list (one cleared with its pool).
  EntryList& operator=(EntryList&& o) noexcept {
    if (this != &o) {
      bits_ = std::exchange(o.bits_, 0);
      word_ = std::exchange(o.word_, Word{});
    }
    return *this;
  }
  EntryList(const EntryList&) = delete;
  EntryList& operator=(const EntryList&) = delete;
  ~EntryList() = default;

  std::uint32_t size() const { return Header() & ~kTrimmed; }
  // The count up to kCountTagMax, without reading the block: a count past it reads as
  // kCountTagMax.
  std::uint32_t CountAtLeast() const { return static_cast<std::uint32_t>(bits_ & kTagMask); }
  // The room of the block: the stride of the box layout's arrays.
  std::uint32_t Stride() const { return RoomOf(Header()); }
  // Whether the block holds exactly the entries.
  bool Trimmed() const { return (Header() & kTrimmed) != 0; }
  bool empty() const { return bits_ == 0; }
  const std::byte* data() const { return Block(); }

  decltype(auto) operator[](std::uint32_t i) const { return Layout::Get(Block(), Stride(), i); }
  auto& Obj(std::uint32_t i) { return Layout::Obj(Block(), Stride(), i); }
  Entry Take(std::uint32_t i) { return Layout::Take(Block(), Stride(), i); }
  typename Layout::View View() const { return Layout::MakeView(Block(), Stride(), size()); }

  void PushBack(Pool<kAlign>& pool, Entry&& e) {
    std::byte* block = Block();
    const std::uint32_t word = Header();
    const std::uint32_t n = word & ~kTrimmed;
    const std::uint32_t room = RoomOf(word);
    if (n < room) {
      Layout::Construct(block, room, n, std::move(e));
      Set(block, n + 1);
      return;
    }
    const std::uint32_t grown = Room(n + 1);
    std::byte* fresh = New(pool, grown);
    Layout::MoveAll(block, room, fresh, grown, n);
    Layout::Construct(fresh, grown, n, std::move(e));
    if (block) pool.Free(block, Layout::Bytes(room));
    Set(fresh, n + 1);
  }

  // A trimmed list stays trimmed; a growing one keeps the room of its new count.
  void Erase(Pool<kAlign>& pool, std::uint32_t i) {
    std::byte* block = Block();
    const std::uint32_t word = Header();
    const std::uint32_t n = word & ~kTrimmed;
    const std::uint32_t room = RoomOf(word);
    const std::uint32_t left = (word & kTrimmed) | (n - 1);
    const std::uint32_t keep = RoomOf(left);
    const std::size_t had = Layout::Bytes(room);
    if (n > 1 && Pool<kAlign>::Pooled(had) && (keep == room || Layout::kNarrowsInPlace)) {
      // No fresh block to fill: the entries close up and the block's end goes back. The
      // box layout moves some of every array, so all of the block's lines load at once.
      for (std::size_t at = 64; at < had; at += 64) Prefetch(block + at);
      Layout::EraseInPlace(block, room, keep, n, i);
      Set(block, left);
      const std::size_t kept = Layout::Bytes(keep);
      if (had > kept) pool.FreeEnd(block + kept, had - kept);
      return;
    }
    std::byte* fresh = n > 1 ? New(pool, keep) : nullptr;
    for (std::uint32_t j = 0; j < n; ++j) {
      if (j != i) Layout::Move(block, room, j, fresh, keep, j < i ? j : j - 1);
    }
    Layout::Destroy(block, room, i);
    pool.Free(block, had);
    Set(fresh, n > 1 ? left : 0);
  }

  // Removes the entries whose bits are set in marked (of the first 64), keeping the order of
  // the others, which move into a block of their own: the old one, of a size other lists
  // grow through, goes back whole.
  void EraseMarked(Pool<kAlign>& pool, std::uint64_t marked) {
    if (marked == 0) return;
    std::byte* block = Block();
    const std::uint32_t word = Header();
    const std::uint32_t n = word & ~kTrimmed;
    const std::uint32_t room = RoomOf(word);
    const auto kept = n - static_cast<std::uint32_t>(std::popcount(marked));
    const std::uint32_t after = kept == 0 ? 0 : (word & kTrimmed) | kept;
    const std::uint32_t stride = RoomOf(after);
    std::byte* fresh = kept > 0 ? New(pool, stride) : nullptr;
    std::uint32_t j = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
      if (i < 64 && ((marked >> i) & 1u) != 0) {
        Layout::Destroy(block, room, i);
      } else {
        Layout::Move(block, room, i, fresh, stride, j++);
      }
    }
    pool.Free(block, Layout::Bytes(room));
    Set(fresh, after);
  }

  // Into a block of to; with trim, one of exactly the count. The old block stays with
  // from, which the caller drops whole.
  void Relocate(Pool<kAlign>& from, Pool<kAlign>& to, bool trim = false) {
    std::byte* block = Block();
    if (!block) return;
    const std::uint32_t word = Header();
    const std::uint32_t n = word & ~kTrimmed;
    const std::uint32_t room = RoomOf(word);
    const std::uint32_t after = trim ? (n | kTrimmed) : word;
    const std::uint32_t stride = RoomOf(after);
    std::byte* fresh = New(to, stride);
    Layout::MoveAll(block, room, fresh, stride, n);
    from.Abandon(block, Layout::Bytes(room));
    Set(fresh, after);
  }

  void Clear(Pool<kAlign>& pool) {
    std::byte* block = Block();
    if (!block) return;
    const std::uint32_t n = size();
    const std::uint32_t room = Stride();
    for (std::uint32_t i = 0; i < n; ++i) Layout::Destroy(block, room, i);
    pool.Free(block, Layout::Bytes(room));
    Set(nullptr, 0);
  }

 private:
  // The pointer's low bits, free since blocks are aligned to at least 8 bytes, keep the
  // count up to kCountTagMax: the merge test adds up eight children's counts without
  // reading their blocks.
  static constexpr std::uintptr_t kTagMask = 7;
  static_assert(kAlign >= 8 && kAlign % 8 == 0);

  // The room a list with this header word has.
  static constexpr std::uint32_t RoomOf(std::uint32_t word) {
    return (word & kTrimmed) ? word & ~kTrimmed : Room(word);
  }

  std::byte* Block() const { return reinterpret_cast<std::byte*>(bits_ & ~kTagMask); }

  std::uint32_t Header() const {
    if constexpr (Layout::kCountBeside) {
      return word_;
    } else {
      const std::byte* block = Block();
      return block ? *std::launder(reinterpret_cast<const std::uint32_t*>(block)) : 0;
    }
  }

  static std::byte* New(Pool<kAlign>& pool, std::uint32_t room) {
    return static_cast<std::byte*>(pool.Allocate(Layout::Bytes(room)));
  }

  // The block and its header word, with the word's copy beside the pointer where the
  // layout keeps one.
  void Set(std::byte* block, std::uint32_t word) {
    if (block) *std::launder(reinterpret_cast<std::uint32_t*>(block)) = word;
    const std::uint32_t n = word & ~kTrimmed;
    bits_ = reinterpret_cast<std::uintptr_t>(block) | (n < kCountTagMax ? n : kCountTagMax);
    if constexpr (Layout::kCountBeside) word_ = word;
  }

  struct NoWord {};
  using Word = std::conditional_t<Layout::kCountBeside, std::uint32_t, NoWord>;

  std::uintptr_t bits_ = 0;
  [[no_unique_address]] Word word_{};
};

}  // namespace hd::octree::detail
