// The entry list of a node: a pointer and a count, 12 bytes where a vector takes 24. The
// capacity follows from the count (exact up to 8, then the next power of two), so a leaf's
// list is never larger than it needs and the node stays small. Order is kept on removal.
#pragma once

#include <algorithm>
#include <cstddef>
#include <bit>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>

namespace hd::octree::detail {

// A hint to start loading memory a search is about to read.
inline void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

template <typename E>
class EntryList {
 public:
  EntryList() = default;
  EntryList(EntryList&& o) noexcept
      : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)) {}
  EntryList& operator=(EntryList&& o) noexcept {
    if (this != &o) {
      Clear();
      data_ = std::exchange(o.data_, nullptr);
      size_ = std::exchange(o.size_, 0);
    }
    return *this;
  }
  EntryList(const EntryList&) = delete;
  EntryList& operator=(const EntryList&) = delete;
  ~EntryList() { Clear(); }

  std::uint32_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  E* begin() { return data_; }
  E* end() { return data_ + size_; }
  const E* begin() const { return data_; }
  const E* end() const { return data_ + size_; }
  E& operator[](std::uint32_t i) { return data_[i]; }
  const E& operator[](std::uint32_t i) const { return data_[i]; }
  std::span<const E> View() const { return {data_, size_}; }
  const E* data() const { return data_; }

  void PushBack(E&& e) {
    if (size_ == Capacity(size_)) Reallocate(Capacity(size_), Capacity(size_ + 1));
    ::new (static_cast<void*>(data_ + size_)) E(std::move(e));
    ++size_;
  }

  void Erase(std::uint32_t i) {
    std::move(data_ + i + 1, data_ + size_, data_ + i);
    std::destroy_at(data_ + size_ - 1);
    --size_;
    if (Capacity(size_) < Capacity(size_ + 1)) Reallocate(Capacity(size_ + 1), Capacity(size_));
  }

  void Clear() {
    if (!data_) return;
    std::destroy(data_, data_ + size_);
    Alloc().deallocate(data_, Capacity(size_));
    data_ = nullptr;
    size_ = 0;
  }

 private:
  static std::allocator<E> Alloc() { return {}; }

  static std::uint32_t Capacity(std::uint32_t n) { return n <= 8 ? n : std::bit_ceil(n); }

  // Moves the size_ live entries from a block of oldCapacity into one of newCapacity.
  void Reallocate(std::uint32_t oldCapacity, std::uint32_t newCapacity) {
    E* fresh = newCapacity ? Alloc().allocate(newCapacity) : nullptr;
    if (data_) {
      std::uninitialized_move(data_, data_ + size_, fresh);
      std::destroy(data_, data_ + size_);
      Alloc().deallocate(data_, oldCapacity);
    }
    data_ = fresh;
  }

  E* data_ = nullptr;
  std::uint32_t size_ = 0;
};

}  // namespace hd::octree::detail
