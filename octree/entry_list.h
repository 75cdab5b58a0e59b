// The entry list of a node: one pointer to a block in the tree's pool that holds the count
// and room for the layout's Capacity(count) entries: for boxes exactly the count, so a list
// never takes more than it needs. Order is kept on
// removal. How the entries lie in the block comes from a layout: AosLayout puts them side
// by side; the box layout (box_entries.h) gives each of the boxes' six floats an array of
// its own, so a search tests several boxes at a time.
//
// Adding or removing needs the pool the block came from, so the owner frees the list with
// Clear(pool) before it goes; moving a list only moves the pointer.
#pragma once

#include <cstddef>
#include <cstdint>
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

// The first bytes of every block: the count.
constexpr std::size_t kCountBytes = sizeof(std::uint32_t);

constexpr std::size_t AlignUp(std::size_t n, std::size_t a) {
  return (n + a - 1) / a * a;
}

// Entries side by side after the count.
template <typename E, std::size_t A>
struct AosLayout {
  static constexpr std::size_t kAlign = A;
  using Entry = E;
  using Object = E;
  using View = std::span<const E>;
  static constexpr std::size_t kHead = AlignUp(kCountBytes, alignof(E));

  static std::size_t Bytes(std::uint32_t n) { return Pool<kAlign>::Round(kHead + n * sizeof(E)); }
  // The entries a block for n holds: exactly n up to a full leaf's worth, then a multiple
  // of eight, so that a leaf too small to split grows without a copy on every add.
  static std::uint32_t Capacity(std::uint32_t n) { return n <= 8 ? n : (n + 7) & ~7u; }
  // The list keeps a copy of the count beside its pointer, so an add reads nothing from a
  // block that is seldom in cache; it costs each point node 8 bytes.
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
  static void Destroy(std::byte* b, std::uint32_t, std::uint32_t i) { std::destroy_at(At(b, i)); }
  // Removes entry i of n within the block, keeping the order.
  static constexpr bool kErasesInPlace = true;
  static void EraseInPlace(std::byte* b, std::uint32_t n, std::uint32_t i) {
    std::destroy_at(At(b, i));
    for (std::uint32_t j = i + 1; j < n; ++j) {
      ::new (static_cast<void*>(At(b, j - 1))) E(std::move(*At(b, j)));
      std::destroy_at(At(b, j));
    }
  }
  static auto& Obj(std::byte* b, std::uint32_t, std::uint32_t i) { return At(b, i)->Obj; }
  static const E& Get(const std::byte* b, std::uint32_t, std::uint32_t i) { return *At(b, i); }
  static E Take(std::byte* b, std::uint32_t, std::uint32_t i) { return std::move(*At(b, i)); }
  static View MakeView(const std::byte* b, std::uint32_t n) {
    if (!b) return {};
    return {At(b, 0), n};
  }
};

template <typename Layout>
class EntryList {
 public:
  static constexpr std::size_t kAlign = Layout::kAlign;
  using Entry = typename Layout::Entry;

  EntryList() = default;
  EntryList(EntryList&& o) noexcept
      : data_(std::exchange(o.data_, nullptr)), count_(std::exchange(o.count_, Count{})) {}
  // Only onto an empty list (one cleared with its pool).
  EntryList& operator=(EntryList&& o) noexcept {
    if (this != &o) {
      data_ = std::exchange(o.data_, nullptr);
      count_ = std::exchange(o.count_, Count{});
    }
    return *this;
  }
  EntryList(const EntryList&) = delete;
  EntryList& operator=(const EntryList&) = delete;
  ~EntryList() = default;

  std::uint32_t size() const {
    if constexpr (Layout::kCountBeside) {
      return count_;
    } else {
      return data_ ? *std::launder(reinterpret_cast<const std::uint32_t*>(data_)) : 0;
    }
  }
  bool empty() const { return data_ == nullptr; }
  const std::byte* data() const { return data_; }

  decltype(auto) operator[](std::uint32_t i) const { return Layout::Get(data_, size(), i); }
  auto& Obj(std::uint32_t i) { return Layout::Obj(data_, size(), i); }
  Entry Take(std::uint32_t i) { return Layout::Take(data_, size(), i); }
  typename Layout::View View() const { return Layout::MakeView(data_, size()); }

  void PushBack(Pool<kAlign>& pool, Entry&& e) {
    const std::uint32_t n = size();
    if (n > 0 && Layout::Capacity(n + 1) == Layout::Capacity(n)) {
      Layout::Construct(data_, n + 1, n, std::move(e));
      SetCount(n + 1);
      return;
    }
    std::byte* fresh = New(pool, n + 1);
    for (std::uint32_t i = 0; i < n; ++i) Layout::Move(data_, n, i, fresh, n + 1, i);
    Layout::Construct(fresh, n + 1, n, std::move(e));
    if (data_) pool.Free(data_, BlockBytes(n));
    data_ = fresh;
    SetCount(n + 1);
  }

  void Erase(Pool<kAlign>& pool, std::uint32_t i) {
    const std::uint32_t n = size();
    const std::size_t had = BlockBytes(n);
    if (Layout::kErasesInPlace && n > 1 && Pool<kAlign>::Pooled(had)) {
      // No fresh block to fill: the entries close up and the block's end goes back.
      Layout::EraseInPlace(data_, n, i);
      SetCount(n - 1);
      const std::size_t keep = BlockBytes(n - 1);
      if (had > keep) pool.FreeEnd(data_ + keep, had - keep);
      return;
    }
    std::byte* fresh = n > 1 ? New(pool, n - 1) : nullptr;
    for (std::uint32_t j = 0; j < n; ++j) {
      if (j != i) Layout::Move(data_, n, j, fresh, n - 1, j < i ? j : j - 1);
    }
    Layout::Destroy(data_, n, i);
    pool.Free(data_, BlockBytes(n));
    data_ = fresh;
    SetCount(n - 1);
  }

  // Into a block of to, freeing the old one into from.
  void Relocate(Pool<kAlign>& from, Pool<kAlign>& to) {
    if (!data_) return;
    const std::uint32_t n = size();
    std::byte* fresh = New(to, n);
    for (std::uint32_t i = 0; i < n; ++i) Layout::Move(data_, n, i, fresh, n, i);
    from.Free(data_, BlockBytes(n));
    data_ = fresh;
  }

  void Clear(Pool<kAlign>& pool) {
    if (!data_) return;
    const std::uint32_t n = size();
    for (std::uint32_t i = 0; i < n; ++i) Layout::Destroy(data_, n, i);
    pool.Free(data_, BlockBytes(n));
    data_ = nullptr;
    SetCount(0);
  }

 private:
  static std::size_t BlockBytes(std::uint32_t n) { return Layout::Bytes(Layout::Capacity(n)); }

  static std::byte* New(Pool<kAlign>& pool, std::uint32_t n) {
    auto* b = static_cast<std::byte*>(pool.Allocate(BlockBytes(n)));
    ::new (static_cast<void*>(b)) std::uint32_t(n);
    return b;
  }

  // The block's count, and its copy beside the pointer where the layout keeps one.
  void SetCount(std::uint32_t n) {
    if (data_) *std::launder(reinterpret_cast<std::uint32_t*>(data_)) = n;
    if constexpr (Layout::kCountBeside) count_ = n;
  }

  struct NoCount {};
  using Count = std::conditional_t<Layout::kCountBeside, std::uint32_t, NoCount>;

  std::byte* data_ = nullptr;
  [[no_unique_address]] Count count_{};
};

}  // namespace hd::octree::detail
