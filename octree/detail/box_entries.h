// A box node's entries in structure-of-arrays form: after the header word the objects,
// then the boxes' centre x, y and z and their extents x, y and z, each in an array of its
// own as long as the block's room.
// Box searches test four stored boxes at a time and hand the hits on in stored order.
#pragma once

#include <bit>
#include <cstring>
#include <type_traits>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "octree/entry_list.h"
#include "octree/geometry.h"

namespace hd::octree::detail {

// An entry as it is added.
template <typename T>
struct BoxEntry {
  T Obj;
  ::hd::octree::Bounds Bounds;
};

// An entry as inspection and the searches see it: the stored object and its box.
template <typename T>
struct BoxEntryRef {
  const T& Obj;
  ::hd::octree::Bounds Bounds;
};

template <typename T, std::size_t A>
struct BoxLayout {
  static constexpr std::size_t kAlign = A;
  using Entry = BoxEntry<T>;
  using Object = BoxEntryRef<T>;

  // The objects come first, right after the header word, so a removal that looks for its
  // object reads the block's first bytes only.
  static constexpr std::size_t kObjOffset = AlignUp(kCountBytes, alignof(T));
  static std::size_t FloatOffset(std::uint32_t stride) {
    return AlignUp(kObjOffset + sizeof(T) * stride, alignof(float));
  }
  // Array k of a block of room stride: 0 to 2 the centre's x, y, z, 3 to 5 the extents'.
  static float* Floats(std::byte* b, std::uint32_t stride, std::uint32_t k) {
    return std::launder(reinterpret_cast<float*>(b + FloatOffset(stride))) +
           std::size_t{k} * stride;
  }
  static const float* Floats(const std::byte* b, std::uint32_t stride, std::uint32_t k) {
    return std::launder(reinterpret_cast<const float*>(b + FloatOffset(stride))) +
           std::size_t{k} * stride;
  }
  // A block with room for cap entries.
  static std::size_t Bytes(std::uint32_t cap) {
    return Pool<A>::Round(FloatOffset(cap) + 6 * sizeof(float) * cap);
  }
  static constexpr bool kCountBeside = false;
  static T* Objs(std::byte* b, std::uint32_t) {
    return std::launder(reinterpret_cast<T*>(b + kObjOffset));
  }
  static const T* Objs(const std::byte* b, std::uint32_t) {
    return std::launder(reinterpret_cast<const T*>(b + kObjOffset));
  }

  static ::hd::octree::Bounds BoundsAt(const std::byte* b, std::uint32_t s, std::uint32_t i) {
    const float* f = Floats(b, s, 0);
    return ::hd::octree::Bounds::FromExtents({f[i], f[s + i], f[2 * s + i]},
                                             {f[3 * s + i], f[4 * s + i], f[5 * s + i]});
  }

  static void Construct(std::byte* b, std::uint32_t stride, std::uint32_t i, Entry&& e) {
    SetBounds(b, stride, i, e.Bounds);
    ::new (static_cast<void*>(Objs(b, stride) + i)) T(std::move(e.Obj));
  }
  static void Move(std::byte* from, std::uint32_t fs, std::uint32_t i, std::byte* to,
                   std::uint32_t ts, std::uint32_t j) {
    for (std::uint32_t k = 0; k < 6; ++k) Floats(to, ts, k)[j] = Floats(from, fs, k)[i];
    ::new (static_cast<void*>(Objs(to, ts) + j)) T(std::move(Objs(from, fs)[i]));
    std::destroy_at(Objs(from, fs) + i);
  }
  // The first n entries, from a block of room fs to one of room ts.
  static void MoveAll(std::byte* from, std::uint32_t fs, std::byte* to, std::uint32_t ts,
                      std::uint32_t n) {
    if constexpr (std::is_trivially_copyable_v<T>) {
      std::memcpy(static_cast<void*>(Objs(to, ts)), Objs(from, fs), sizeof(T) * n);
    } else {
      T* src = Objs(from, fs);
      T* dst = Objs(to, ts);
      for (std::uint32_t i = 0; i < n; ++i) {
        ::new (static_cast<void*>(dst + i)) T(std::move(src[i]));
        std::destroy_at(src + i);
      }
    }
    for (std::uint32_t k = 0; k < 6; ++k) {
      const float* src = Floats(from, fs, k);
      float* dst = Floats(to, ts, k);
      for (std::uint32_t i = 0; i < n; ++i) dst[i] = src[i];
    }
  }
  static void Destroy(std::byte* b, std::uint32_t stride, std::uint32_t i) {
    std::destroy_at(Objs(b, stride) + i);
  }
  // The objects stay where they are when the arrays narrow.
  static constexpr bool kNarrowsInPlace = true;
  // Removes entry i of n within the block, keeping the order, and lays the arrays out at
  // stride to (at most from, at least n - 1): the objects close up first, then every array
  // moves toward the front, so the first Bytes(to) bytes hold the n - 1 left.
  static void EraseInPlace(std::byte* b, std::uint32_t from, std::uint32_t to, std::uint32_t n,
                           std::uint32_t i) {
    T* objs = Objs(b, from);
    if constexpr (std::is_trivially_copyable_v<T>) {
      auto* at = reinterpret_cast<std::byte*>(objs);
      std::memmove(at + sizeof(T) * i, at + sizeof(T) * (i + 1), sizeof(T) * (n - 1 - i));
    } else {
      std::destroy_at(objs + i);
      for (std::uint32_t j = i + 1; j < n; ++j) {
        ::new (static_cast<void*>(objs + j - 1)) T(std::move(objs[j]));
        std::destroy_at(objs + j);
      }
    }
    const std::size_t after = sizeof(float) * (n - 1 - i);
    for (std::uint32_t k = 0; k < 6; ++k) {
      const float* src = Floats(b, from, k);
      float* dst = Floats(b, to, k);
      if (from != to) std::memmove(dst, src, sizeof(float) * i);
      std::memmove(dst + i, src + i + 1, after);
    }
  }
  static T& Obj(std::byte* b, std::uint32_t stride, std::uint32_t i) { return Objs(b, stride)[i]; }
  static Object Get(const std::byte* b, std::uint32_t stride, std::uint32_t i) {
    return {Objs(b, stride)[i], BoundsAt(b, stride, i)};
  }
  static Entry Take(std::byte* b, std::uint32_t stride, std::uint32_t i) {
    return {std::move(Objs(b, stride)[i]), BoundsAt(b, stride, i)};
  }

  // The entries of one list, read in order.
  class View {
   public:
    class Iterator {
     public:
      using value_type = Object;
      using difference_type = std::ptrdiff_t;
      Iterator() = default;
      Iterator(const std::byte* b, std::uint32_t stride, std::uint32_t i)
          : b_(b), stride_(stride), i_(i) {}
      Object operator*() const { return Get(b_, stride_, i_); }
      Iterator& operator++() {
        ++i_;
        return *this;
      }
      Iterator operator++(int) {
        Iterator old = *this;
        ++i_;
        return old;
      }
      bool operator==(const Iterator& o) const { return i_ == o.i_; }

     private:
      const std::byte* b_ = nullptr;
      std::uint32_t stride_ = 0;
      std::uint32_t i_ = 0;
    };

    View(const std::byte* b, std::uint32_t stride, std::uint32_t n)
        : b_(b), stride_(stride), n_(n) {}
    std::size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    Object operator[](std::size_t i) const {
      return Get(b_, stride_, static_cast<std::uint32_t>(i));
    }
    Iterator begin() const { return {b_, stride_, 0}; }
    Iterator end() const { return {b_, stride_, n_}; }

   private:
    const std::byte* b_;
    std::uint32_t stride_;
    std::uint32_t n_;
  };
  static View MakeView(const std::byte* b, std::uint32_t stride, std::uint32_t n) {
    return {b, stride, n};
  }

  // Of a block of room s holding n: calls hit(i) for every stored box that overlaps q
  // (closed boxes: the same answer as Bounds::Intersects), in stored order, until hit
  // returns true; tells whether it did.
  template <typename Hit>
  static bool ScanOverlaps(const std::byte* b, std::uint32_t s, std::uint32_t n,
                           const BoxCorners& q, Hit&& hit) {
    if (!b) return false;
    const float* c = Floats(b, s, 0);
#ifdef HD_OCTREE_SSE
    // The last group of four may read past the arrays into the block's tail; those lanes
    // are masked off.
    const __m128 qlx = _mm_set1_ps(q.lo[0]), qhx = _mm_set1_ps(q.hi[0]);
    const __m128 qly = _mm_set1_ps(q.lo[1]), qhy = _mm_set1_ps(q.hi[1]);
    const __m128 qlz = _mm_set1_ps(q.lo[2]), qhz = _mm_set1_ps(q.hi[2]);
    const auto axis = [](const float* centre, const float* extent, __m128 lo, __m128 hi) {
      const __m128 x = _mm_loadu_ps(centre);
      const __m128 e = _mm_loadu_ps(extent);
      return _mm_and_ps(_mm_cmple_ps(_mm_sub_ps(x, e), hi), _mm_cmpge_ps(_mm_add_ps(x, e), lo));
    };
    for (std::uint32_t i = 0; i < n; i += 4) {
      const __m128 ok = _mm_and_ps(_mm_and_ps(axis(c + i, c + 3 * s + i, qlx, qhx),
                                              axis(c + s + i, c + 4 * s + i, qly, qhy)),
                                   axis(c + 2 * s + i, c + 5 * s + i, qlz, qhz));
      if (HitLanes(ok, i, n, hit)) return true;
    }
#else
    for (std::uint32_t i = 0; i < n; ++i) {
      const float x = c[i], y = c[s + i], z = c[2 * s + i];
      const float ex = c[3 * s + i], ey = c[4 * s + i], ez = c[5 * s + i];
      const bool ok = (x - ex <= q.hi[0]) & (x + ex >= q.lo[0]) & (y - ey <= q.hi[1]) &
                      (y + ey >= q.lo[1]) & (z - ez <= q.hi[2]) & (z + ez >= q.lo[2]);
      if (ok && hit(i)) return true;
    }
#endif
    return false;
  }

  // Of a block of room s holding n: calls hit(i) for every stored box the ray meets within
  // maxDistance (the same answer as
  // Bounds::IntersectRay followed by distance <= maxDistance), in stored order, until hit
  // returns true; tells whether it did. Four-wide, each lane takes the float steps of
  // IntersectRay in the same order; an axis the ray runs along is tested apart.
  template <typename Hit>
  static bool ScanRay(const std::byte* b, std::uint32_t s, std::uint32_t n, const RayCast& ray,
                      float maxDistance, Hit&& hit) {
    if (!b) return false;
#ifdef HD_OCTREE_SSE
    const float* c = Floats(b, s, 0);
    const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    const float inv[3] = {ray.inverse.x, ray.inverse.y, ray.inverse.z};
    const __m128 zero = _mm_setzero_ps();
    const __m128 reach = _mm_set1_ps(maxDistance);
    for (std::uint32_t i = 0; i < n; i += 4) {
      __m128 ok = _mm_cmpge_ps(_mm_loadu_ps(c + 3 * s + i), zero);
      ok = _mm_and_ps(ok, _mm_cmpge_ps(_mm_loadu_ps(c + 4 * s + i), zero));
      ok = _mm_and_ps(ok, _mm_cmpge_ps(_mm_loadu_ps(c + 5 * s + i), zero));
      __m128 tmin = zero;
      __m128 tmax = _mm_set1_ps(std::numeric_limits<float>::infinity());
      for (std::uint32_t a = 0; a < 3; ++a) {
        const __m128 centre = _mm_loadu_ps(c + a * s + i);
        const __m128 extent = _mm_loadu_ps(c + (3 + a) * s + i);
        const __m128 lo = _mm_sub_ps(centre, extent);
        const __m128 hi = _mm_add_ps(centre, extent);
        const __m128 origin = _mm_set1_ps(o[a]);
        if (d[a] == 0.0f) {
          ok = _mm_and_ps(ok, _mm_and_ps(_mm_cmple_ps(lo, origin), _mm_cmple_ps(origin, hi)));
          continue;
        }
        const __m128 r = _mm_set1_ps(inv[a]);
        const __m128 t1 = _mm_mul_ps(_mm_sub_ps(lo, origin), r);
        const __m128 t2 = _mm_mul_ps(_mm_sub_ps(hi, origin), r);
        // As the scalar swap: enter = t1 > t2 ? t2 : t1, leave = t1 > t2 ? t1 : t2; then
        // tmin = max(tmin, enter), tmax = min(tmax, leave) with std::max/min's NaN rule.
        const __m128 enter = _mm_min_ps(t2, t1);
        const __m128 leave = _mm_max_ps(t1, t2);
        tmin = _mm_max_ps(enter, tmin);
        tmax = _mm_min_ps(leave, tmax);
        ok = _mm_and_ps(ok, _mm_cmple_ps(tmin, tmax));
      }
      ok = _mm_and_ps(ok, _mm_cmple_ps(tmin, reach));
      if (HitLanes(ok, i, n, hit)) return true;
    }
#else
    for (std::uint32_t i = 0; i < n; ++i) {
      float distance = 0.0f;
      if (BoundsAt(b, s, i).IntersectRay(ray, distance) && distance <= maxDistance && hit(i)) {
        return true;
      }
    }
#endif
    return false;
  }

 private:
#ifdef HD_OCTREE_SSE
  // Calls hit for the lanes of the group at i that ok selects and that lie below n, in
  // order, until hit returns true; tells whether it did.
  template <typename Hit>
  static bool HitLanes(__m128 ok, std::uint32_t i, std::uint32_t n, Hit& hit) {
    const std::uint32_t left = n - i;
    auto m = static_cast<unsigned>(_mm_movemask_ps(ok)) & (left >= 4 ? 0xFu : (1u << left) - 1u);
    for (; m; m &= m - 1) {
      if (hit(i + static_cast<std::uint32_t>(std::countr_zero(m)))) return true;
    }
    return false;
  }
#endif

  static void SetBounds(std::byte* b, std::uint32_t stride, std::uint32_t i,
                        const ::hd::octree::Bounds& box) {
    const Vector3 c = box.Center();
    const Vector3 e = box.Extents();
    const float v[6] = {c.x, c.y, c.z, e.x, e.y, e.z};
    for (std::uint32_t k = 0; k < 6; ++k) Floats(b, stride, k)[i] = v[k];
  }
};

}  // namespace hd::octree::detail
