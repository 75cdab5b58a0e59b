// Small value types for the octrees: vector, axis-aligned box, ray and plane.
// Boxes are closed: a point on a face is inside, and boxes that only touch overlap.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

// The four-wide box test; defining HORNDASH_OCTREE_NO_SIMD builds the plain one instead
// (the answers are the same).
#if !defined(HORNDASH_OCTREE_NO_SIMD) && (defined(__SSE2__) || defined(_M_X64))
#include <emmintrin.h>
#define HD_OCTREE_SSE 1
#endif

namespace hd::octree {

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float xv, float yv, float zv) : x(xv), y(yv), z(zv) {}

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr bool operator==(const Vector3&) const = default;

  constexpr float LengthSquared() const { return x * x + y * y + z * z; }
};

constexpr Vector3 operator*(float s, Vector3 v) {
  return v * s;
}

constexpr float Dot(Vector3 a, Vector3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

constexpr Vector3 Cross(Vector3 a, Vector3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Unit vector along v; the zero vector (or one too short to normalise) stays zero.
inline Vector3 Normalize(Vector3 v) {
  const float len = std::sqrt(v.LengthSquared());
  if (!(len > 1e-20f)) return {};
  return v * (1.0f / len);
}

// A ray from origin along a unit direction; the constructor normalises the direction.
struct Ray {
  Vector3 origin;
  Vector3 direction;

  Ray() = default;
  Ray(Vector3 o, Vector3 d) : origin(o), direction(Normalize(d)) {}
};

// A ray made ready for many box tests: the reciprocal of each direction component is formed
// once. Box tests with it give exactly the answers they give with the ray itself.
struct RayCast {
  explicit RayCast(const Ray& r)
      : origin(r.origin),
        direction(r.direction),
        inverse{Inverse(r.direction.x), Inverse(r.direction.y), Inverse(r.direction.z)} {}

  Vector3 origin;
  Vector3 direction;
  Vector3 inverse;  // 0 where the direction component is 0 (that axis is tested apart)

 private:
  static float Inverse(float d) { return d == 0.0f ? 0.0f : 1.0f / d; }
};

// Plane of the points p with Dot(normal, p) + distance == 0. For a view volume the normals
// point inward: a point is on the inner side when Dot(normal, p) + distance >= 0.
struct Plane {
  Vector3 normal;
  float distance = 0.0f;
};

// A box as its corners, made once per search and tested against many stored boxes.
struct BoxCorners {
  alignas(16) float lo[4] = {0, 0, 0, 0};
  alignas(16) float hi[4] = {0, 0, 0, 0};

  BoxCorners() = default;
  BoxCorners(Vector3 l, Vector3 h) : lo{l.x, l.y, l.z, 0}, hi{h.x, h.y, h.z, 0} {}
};

// Axis-aligned box held as centre and extents (half the size on each axis).
class Bounds {
 public:
  constexpr Bounds() = default;
  // Built from a centre and a full size.
  constexpr Bounds(Vector3 center, Vector3 size) : center_(center), extents_(size * 0.5f) {}
  static constexpr Bounds FromExtents(Vector3 center, Vector3 extents) {
    Bounds b;
    b.center_ = center;
    b.extents_ = extents;
    return b;
  }

  constexpr Vector3 Center() const { return center_; }
  constexpr Vector3 Extents() const { return extents_; }
  constexpr Vector3 Size() const { return extents_ * 2.0f; }
  constexpr Vector3 Min() const { return center_ - extents_; }
  constexpr Vector3 Max() const { return center_ + extents_; }

  constexpr void SetSize(Vector3 size) { extents_ = size * 0.5f; }
  // Grows the size by amount on each axis; each face moves out by half of it.
  constexpr void Expand(Vector3 amount) { extents_ = extents_ + amount * 0.5f; }

  constexpr bool operator==(const Bounds&) const = default;

  constexpr bool Contains(Vector3 p) const {
    const Vector3 lo = Min();
    const Vector3 hi = Max();
    return lo.x <= p.x && p.x <= hi.x && lo.y <= p.y && p.y <= hi.y && lo.z <= p.z && p.z <= hi.z;
  }

  constexpr bool Intersects(const Bounds& o) const {
    const Vector3 alo = Min();
    const Vector3 ahi = Max();
    const Vector3 blo = o.Min();
    const Vector3 bhi = o.Max();
    return alo.x <= bhi.x && ahi.x >= blo.x && alo.y <= bhi.y && ahi.y >= blo.y && alo.z <= bhi.z &&
           ahi.z >= blo.z;
  }

  // The same answer as Intersects with the box q, in four-wide arithmetic where the
  // processor has it (the same float operations, lane by lane).
  bool Intersects(const BoxCorners& q) const {
#ifdef HD_OCTREE_SSE
    const __m128 c = _mm_loadu_ps(&center_.x);  // cx cy cz ex
    const __m128 t = _mm_loadu_ps(&center_.z);  // cz ex ey ez
    const __m128 e = _mm_shuffle_ps(t, t, _MM_SHUFFLE(3, 3, 2, 1));
    const __m128 lo = _mm_sub_ps(c, e);
    const __m128 hi = _mm_add_ps(c, e);
    const __m128 ok =
        _mm_and_ps(_mm_cmple_ps(lo, _mm_load_ps(q.hi)), _mm_cmpge_ps(hi, _mm_load_ps(q.lo)));
    return (_mm_movemask_ps(ok) & 7) == 7;
#else
    const Vector3 lo = Min();
    const Vector3 hi = Max();
    return (lo.x <= q.hi[0]) & (hi.x >= q.lo[0]) & (lo.y <= q.hi[1]) & (hi.y >= q.lo[1]) &
           (lo.z <= q.hi[2]) & (hi.z >= q.lo[2]);
#endif
  }

  // p clamped into the box on each axis.
  constexpr Vector3 ClosestPoint(Vector3 p) const {
    const Vector3 lo = Min();
    const Vector3 hi = Max();
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y), std::clamp(p.z, lo.z, hi.z)};
  }

  // Whether the ray meets the closed box at some t >= 0; distance gets the smallest such t
  // (0 when the origin is inside).
  bool IntersectRay(const Ray& ray, float& distance) const {
    return IntersectRay(RayCast(ray), distance);
  }
  bool IntersectRay(const RayCast& ray, float& distance) const {
    // A box whose size is below zero on some axis holds no point.
    if (extents_.x < 0.0f || extents_.y < 0.0f || extents_.z < 0.0f) return false;
    float tmin = 0.0f;
    float tmax = std::numeric_limits<float>::infinity();
    if (!Slab(ray.origin.x, ray.direction.x, ray.inverse.x, center_.x - extents_.x,
              center_.x + extents_.x, tmin, tmax) ||
        !Slab(ray.origin.y, ray.direction.y, ray.inverse.y, center_.y - extents_.y,
              center_.y + extents_.y, tmin, tmax) ||
        !Slab(ray.origin.z, ray.direction.z, ray.inverse.z, center_.z - extents_.z,
              center_.z + extents_.z, tmin, tmax)) {
      return false;
    }
    distance = tmin;
    return true;
  }

  bool IntersectRay(const Ray& ray) const {
    float unused = 0.0f;
    return IntersectRay(ray, unused);
  }
  bool IntersectRay(const RayCast& ray) const {
    float unused = 0.0f;
    return IntersectRay(ray, unused);
  }

 private:
  static bool Slab(float o, float d, float inv, float lo, float hi, float& tmin, float& tmax) {
    if (d == 0.0f) return lo <= o && o <= hi;
    float t1 = (lo - o) * inv;
    float t2 = (hi - o) * inv;
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    return tmin <= tmax;
  }

  // Centre and extents lie side by side: the four-wide test reads them as six floats.
  Vector3 center_;
  Vector3 extents_;
};

static_assert(sizeof(Vector3) == 3 * sizeof(float) && sizeof(Bounds) == 6 * sizeof(float));

}  // namespace hd::octree

// The frustum test (FrustumOverlapsBox) needs the types above.
#include "octree/view_volume.h"
