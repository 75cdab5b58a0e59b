/*
 * Replaces the program's global operator new and delete, so that each allocation through them adds
 * to two process-wide totals before it goes to the C heap. The new forms go through two helpers,
 * one for plain and one for over-aligned requests, and the delete forms hand the block to free and
 * leave the totals alone. Callers read the totals before and after a stretch of work and subtract.
 */
#include "alloc_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::uint64_t> g_calls{0};
std::atomic<std::uint64_t> g_bytes{0};

// A zero request becomes one byte because malloc(0) may return null, which would be taken for
// failure here.
void* Take(std::size_t n) {
  g_calls.fetch_add(1, std::memory_order_relaxed);
  g_bytes.fetch_add(n, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

void* TakeAligned(std::size_t n, std::align_val_t a) {
  g_calls.fetch_add(1, std::memory_order_relaxed);
  g_bytes.fetch_add(n, std::memory_order_relaxed);
  const auto align = static_cast<std::size_t>(a);
  // The size is rounded up to a multiple of the alignment: 100 bytes at 64 become 128, while
  // g_bytes still grows by 100.
  if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace hd::bench {

AllocCount AllocationsSoFar() {
  return {g_calls.load(std::memory_order_relaxed), g_bytes.load(std::memory_order_relaxed)};
}

}  // namespace hd::bench

void* operator new(std::size_t n) {
  return Take(n);
}
void* operator new[](std::size_t n) {
  return Take(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
  return TakeAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return TakeAligned(n, a);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
