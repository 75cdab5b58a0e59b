// Memory for one tree's entry lists and child blocks, and the settings its nodes share.
// Blocks are carved from 64 KiB chunks with no per-block header; a freed block waits on the
// list of its exact size for the next block of that size, and the chunks go back to the
// system only with the pool. Lists that grow one entry at a time leave blocks of sizes
// nobody asks for again, so the tree moves its lists into a fresh pool when those come to
// what is in use (Wasteful()), and on request (the trees' ShrinkToFit()). Every block may be read
// up to kTail bytes past its end (the four-wide entry tests load whole groups of four), which the
// chunks leave room for.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace hd::octree::detail {

template <std::size_t kAlign>
class Pool {
 public:
  static constexpr std::size_t kTail = 16;

  Pool() = default;
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  ~Pool() {
    for (std::byte* c : chunks_) ::operator delete (c, std::align_val_t{kAlign});
  }

  // Rounds a block size up to the pool's grain.
  static constexpr std::size_t Round(std::size_t bytes) {
    return (bytes + kAlign - 1) / kAlign * kAlign;
  }

  void Swap(Pool& o) noexcept {
    chunks_.swap(o.chunks_);
    std::swap(cursor_, o.cursor_);
    std::swap(end_, o.end_);
    free_.swap(o.free_);
    std::swap(live_, o.live_);
    std::swap(carved_, o.carved_);
  }

  // Whether the blocks on the free lists come to more than those in use (and to more than a
  // few chunks). Moving every list costs about what they hold, so waiting until as much
  // lies free keeps the moves within a small multiple of the adds and removals.
  bool Wasteful() const { return carved_ - live_ > std::max(live_, 2 * kChunk); }

  // Whether any block carved from the chunks lies free.
  bool HasFree() const { return carved_ > live_; }

  // Whether a block of bytes comes from the chunks (a part of it may then be freed apart).
  static constexpr bool Pooled(std::size_t bytes) { return bytes <= kBig; }

  // bytes must be Round()ed and above zero.
  void* Allocate(std::size_t bytes) {
    if (bytes > kBig) return ::operator new (bytes + kTail, std::align_val_t{kAlign});
    live_ += bytes;
    const std::size_t slot = bytes / kAlign;
    if (slot < free_.size() && !free_[slot].empty()) {
      void* b = free_[slot].back();
      free_[slot].pop_back();
      return b;
    }
    if (static_cast<std::size_t>(end_ - cursor_) < bytes) {
      std::byte* c =
          static_cast<std::byte*>(::operator new (kChunk + kTail, std::align_val_t{kAlign}));
      chunks_.push_back(c);
      cursor_ = c;
      end_ = c + kChunk;
    }
    void* p = cursor_;
    cursor_ += bytes;
    carved_ += bytes;
    return p;
  }

  void Free(void* p, std::size_t bytes) {
    if (bytes > kBig) {
      ::operator delete (p, std::align_val_t{kAlign});
      return;
    }
    FreeEnd(p, bytes);
  }

  // Lets a block go with a pool that is about to be dropped whole: only a block with memory
  // of its own needs freeing.
  void Abandon(void* p, std::size_t bytes) {
    if (bytes > kBig) ::operator delete (p, std::align_val_t{kAlign});
  }

  // Frees the last bytes (Round()ed) of a block from the chunks, p being where they begin;
  // the front stays in use.
  void FreeEnd(void* p, std::size_t bytes) {
    live_ -= bytes;
    const std::size_t slot = bytes / kAlign;
    if (slot >= free_.size()) free_.resize(slot + 1);
    free_[slot].push_back(p);
  }

 private:
  static constexpr std::size_t kChunk = 64 * 1024;
  // Larger blocks (a leaf too small to split that holds hundreds of entries) get memory of
  // their own.
  static constexpr std::size_t kBig = kChunk / 4;
  static_assert(kAlign >= alignof(void*) && kAlign % alignof(void*) == 0);

  std::vector<std::byte*> chunks_;
  std::byte* cursor_ = nullptr;
  std::byte* end_ = nullptr;
  // By size / kAlign. Kept apart from the blocks, so taking one does not wait for a load
  // from memory nobody has touched lately.
  std::vector<std::vector<void*>> free_;
  std::size_t live_ = 0;    // bytes in blocks handed out, big ones aside
  std::size_t carved_ = 0;  // bytes carved from the chunks
};

// What all nodes of one tree share, kept once: the looseness (box trees), the smallest
// edge a split may make, and the pools: one for the entry lists, one for the child blocks
// (all of one size, so their free list always serves the next). Counted: it lives while a node
// refers to it, so a node built on its own works the same as one of a tree.
// Aligned to 8 so that a node's link keeps three tag bits on 32-bit targets too.
template <std::size_t kAlign>
struct alignas(8) TreeContext {
  TreeContext(float loosenessVal, float minSizeVal)
      : looseness(loosenessVal), minSize(minSizeVal) {}
  TreeContext(const TreeContext&) = delete;
  TreeContext& operator=(const TreeContext&) = delete;

  // First, as in a child block: a node's link leads to either, and the context is read
  // from the first word of what it leads to.
  TreeContext* self = this;
  float looseness;
  float minSize;
  std::uint32_t refs = 0;
  Pool<kAlign> entries;
  Pool<kAlign> blocks;
};

}  // namespace hd::octree::detail
