// The convex volume a set of inward-facing planes bounds (a camera's view volume), made ready
// for exact box tests: a box counts when it shares at least one point with the volume.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <span>
#include <vector>

#include "octree/geometry.h"

namespace hd::octree {

class ViewVolume {
 public:
  explicit ViewVolume(std::span<const Plane> planes) : planes_(planes) {
    FindCorners();
    if (kind_ == Kind::kBounded) MakeAxes();
  }

  bool Overlaps(const Bounds& box) const {
    if (kind_ == Kind::kEmpty) return false;
    const Vector3 lo = box.Min();
    const Vector3 hi = box.Max();
    // Plane by plane first: a box wholly on the outer side of one plane is out, and a box
    // wholly on the inner side of every plane is in.
    bool inside = true;
    for (const Plane& p : planes_) {
      if (Dot(p.normal, Far(p.normal, lo, hi)) + p.distance < 0.0f) return false;
      if (Dot(p.normal, Far(p.normal, hi, lo)) + p.distance < 0.0f) inside = false;
    }
    if (inside || kind_ == Kind::kUnbounded) return true;
    // Separating axes for the rest: the box's axes, the planes' normals, and each box edge
    // crossed with each edge direction of the volume.
    for (const Axis& a : axes_) {
      if (Dot(a.dir, Far(a.dir, lo, hi)) < a.lo || Dot(a.dir, Far(a.dir, hi, lo)) > a.hi) {
        return false;
      }
    }
    return true;
  }

  // Bit i set when Overlaps would hold for child i of a regular block: the children of the
  // cube at center with quarter edge quarter, each a cube of half edge h. Each axis has two
  // spans, one per half, shared by the four children on that side, and every product of a
  // normal with a span end is made once; each child's dot products are then summed in the
  // order Dot uses, so the answers are Overlaps' own.
  unsigned OverlapsChildren(Vector3 center, float quarter, float h) const {
    if (kind_ == Kind::kEmpty) return 0;
    Spans s;
    const float c[3] = {center.x, center.y, center.z};
    for (int a = 0; a < 3; ++a) {
      const float centres[2] = {c[a] + -quarter, c[a] + quarter};
      for (int k = 0; k < 2; ++k) {
        s.lo[a][k] = centres[k] - h;
        s.hi[a][k] = centres[k] + h;
      }
    }
    unsigned out = 0;
    unsigned inside = 0xFFu;
    float far[8];
    float near[8];
    for (const Plane& p : planes_) {
      ChildDots(p.normal, s, far, near);
      for (unsigned i = 0; i < 8; ++i) {
        out |= static_cast<unsigned>(far[i] + p.distance < 0.0f) << i;
        inside &= ~(static_cast<unsigned>(near[i] + p.distance < 0.0f) << i);
      }
    }
    const unsigned kept = ~out & 0xFFu;
    if (kind_ == Kind::kUnbounded || (kept & ~inside) == 0) return kept;
    unsigned separated = 0;
    for (const Axis& a : axes_) {
      ChildDots(a.dir, s, far, near);
      for (unsigned i = 0; i < 8; ++i) {
        separated |= static_cast<unsigned>((far[i] < a.lo) | (near[i] > a.hi)) << i;
      }
    }
    return kept & (inside | ~separated);
  }

 private:
  // Per axis (x, y, z) the span of the minus half [0] and the plus half [1].
  struct Spans {
    float lo[3][2];
    float hi[3][2];
  };

  // For each child of the spans, Dot(n, Far(n, lo, hi)) into far and Dot(n, Far(n, hi, lo))
  // into near, with the same float operations in the same order.
  static void ChildDots(Vector3 n, const Spans& s, float far[8], float near[8]) {
    const float nv[3] = {n.x, n.y, n.z};
    float fp[3][2];
    float np[3][2];
    for (int a = 0; a < 3; ++a) {
      const bool up = nv[a] >= 0.0f;
      for (int k = 0; k < 2; ++k) {
        fp[a][k] = nv[a] * (up ? s.hi[a][k] : s.lo[a][k]);
        np[a][k] = nv[a] * (up ? s.lo[a][k] : s.hi[a][k]);
      }
    }
    for (unsigned i = 0; i < 8; ++i) {
      // Bit 0 of a child index is +x, bit 1 is +z, bit 2 is -y.
      const unsigned kx = i & 1u, ky = (i & 4u) ? 0u : 1u, kz = (i >> 1) & 1u;
      far[i] = fp[0][kx] + fp[1][ky] + fp[2][kz];
      near[i] = np[0][kx] + np[1][ky] + np[2][kz];
    }
  }

  enum class Kind {
    kBounded,    // a finite volume with corners: the separating-axis test applies
    kUnbounded,  // no finite volume: the plane-by-plane answer stands
    kEmpty,      // the planes share no point
  };

  // The volume's extent along dir, widened a little so that rounding in the corners never
  // separates a box that touches the volume.
  struct Axis {
    Vector3 dir;
    float lo;
    float hi;
  };

  // The box corner farthest along n, given the box's corners toward and away from n.
  static Vector3 Far(Vector3 n, Vector3 lo, Vector3 hi) {
    return {n.x >= 0.0f ? hi.x : lo.x, n.y >= 0.0f ? hi.y : lo.y, n.z >= 0.0f ? hi.z : lo.z};
  }

  static float MaxAbs(Vector3 v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

  // Corners are the points where three planes meet and no plane is violated. The volume is
  // finite when the normals span space and no edge direction leads away forever.
  void FindCorners() {
    const std::size_t n = planes_.size();
    bool spans = false;
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) {
        for (std::size_t k = j + 1; k < n; ++k) {
          const Vector3 a = planes_[i].normal, b = planes_[j].normal, c = planes_[k].normal;
          const Vector3 bc = Cross(b, c);
          const float det = Dot(a, bc);
          const float scale = std::sqrt(a.LengthSquared() * b.LengthSquared() * c.LengthSquared());
          if (!(std::abs(det) > 1e-6f * scale)) continue;
          spans = true;
          const Vector3 p = (bc * -planes_[i].distance + Cross(c, a) * -planes_[j].distance +
                             Cross(a, b) * -planes_[k].distance) *
                            (1.0f / det);
          if (Satisfies(p)) corners_.push_back(p);
        }
      }
    }
    if (!spans || LeadsAway()) {
      kind_ = Kind::kUnbounded;
    } else {
      kind_ = corners_.empty() ? Kind::kEmpty : Kind::kBounded;
    }
  }

  bool Satisfies(Vector3 p) const {
    const float tolerance = 1e-5f * (1.0f + MaxAbs(p));
    for (const Plane& q : planes_) {
      if (Dot(q.normal, p) + q.distance < -tolerance * std::sqrt(q.normal.LengthSquared())) {
        return false;
      }
    }
    return true;
  }

  // Whether some edge direction keeps to the inner side of every plane: then the volume
  // reaches infinitely far along it (when it holds a point at all).
  bool LeadsAway() const {
    const std::size_t n = planes_.size();
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) {
        const Vector3 u = Normalize(Cross(planes_[i].normal, planes_[j].normal));
        if (u == Vector3{}) continue;
        for (const float sign : {1.0f, -1.0f}) {
          bool away = true;
          for (std::size_t k = 0; k < n && away; ++k) {
            const Vector3 m = planes_[k].normal;
            away = Dot(m, u * sign) >= -1e-6f * std::sqrt(m.LengthSquared());
          }
          if (away) return true;
        }
      }
    }
    return false;
  }

  void MakeAxes() {
    float reach = 0.0f;
    for (const Vector3& c : corners_) reach = std::max(reach, MaxAbs(c));
    const auto add = [&](Vector3 dir) {
      if (!(dir.LengthSquared() > 1e-12f)) return;
      float lo = Dot(dir, corners_[0]);
      float hi = lo;
      for (const Vector3& c : corners_) {
        lo = std::min(lo, Dot(dir, c));
        hi = std::max(hi, Dot(dir, c));
      }
      const float slack = 1e-5f * (1.0f + reach) * std::sqrt(dir.LengthSquared());
      axes_.push_back({dir, lo - slack, hi + slack});
    };
    const Vector3 boxAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const Vector3& e : boxAxes) add(e);
    for (const Plane& p : planes_) add(Normalize(p.normal));
    for (std::size_t i = 0; i < planes_.size(); ++i) {
      for (std::size_t j = i + 1; j < planes_.size(); ++j) {
        const Vector3 edge = Normalize(Cross(planes_[i].normal, planes_[j].normal));
        if (edge == Vector3{}) continue;
        for (const Vector3& e : boxAxes) add(Normalize(Cross(e, edge)));
      }
    }
  }

  std::span<const Plane> planes_;
  Kind kind_ = Kind::kUnbounded;
  std::vector<Vector3> corners_;
  std::vector<Axis> axes_;
};

// Whether the box shares at least one point with the volume the planes bound (closed:
// touching counts). Exact for a finite volume; for planes that bound no finite volume,
// whether the box lies at least partly on the inner side of every plane.
template <typename PlaneRange>
bool FrustumOverlapsBox(const PlaneRange& planes, const Bounds& box) {
  return ViewVolume(std::span<const Plane>(std::data(planes), std::size(planes))).Overlaps(box);
}

}  // namespace hd::octree
