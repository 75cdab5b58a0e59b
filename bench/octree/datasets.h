// The data every implementation gets, made once from fixed seeds.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "octree/geometry.h"

namespace hd::bench {

using octree::Bounds;
using octree::Ray;
using octree::Vector3;

constexpr float kWorld = 1000.0f;
constexpr int kBoxCount = 100'000;
constexpr int kPointCount = 1'000'000;
constexpr int kQueryCount = 1 << 14;

enum class Spread { kUniform, kClustered };

// Centres uniform in the cube, or around 20 Gaussian cluster centres (sigma 30).
class CentreSource {
 public:
  // The clusters are the same for every seed, so queries land where the data is.
  CentreSource(Spread spread, std::uint32_t seed) : spread_(spread), rng_(seed) {
    std::mt19937 clusterRng(20);
    std::uniform_real_distribution<float> inner(100.0f, kWorld - 100.0f);
    for (Vector3& c : clusters_) c = {inner(clusterRng), inner(clusterRng), inner(clusterRng)};
  }

  Vector3 Next() {
    if (spread_ == Spread::kUniform) return {unit_(rng_), unit_(rng_), unit_(rng_)};
    const Vector3 c = clusters_[pick_(rng_)];
    return {Clamp(c.x + gauss_(rng_)), Clamp(c.y + gauss_(rng_)), Clamp(c.z + gauss_(rng_))};
  }

 private:
  static float Clamp(float v) { return std::clamp(v, 0.0f, kWorld); }

  Spread spread_;
  std::mt19937 rng_;
  std::uniform_real_distribution<float> unit_{0.0f, kWorld};
  std::normal_distribution<float> gauss_{0.0f, 30.0f};
  std::uniform_int_distribution<int> pick_{0, 19};
  Vector3 clusters_[20];
};

// 100,000 boxes with edges from 0.5 to 2 on each axis.
inline std::vector<Bounds> MakeBoxes(Spread spread) {
  CentreSource centres(spread, 12345);
  std::mt19937 rng(777);
  std::uniform_real_distribution<float> edge(0.5f, 2.0f);
  std::vector<Bounds> boxes;
  boxes.reserve(kBoxCount);
  for (int i = 0; i < kBoxCount; ++i) {
    const Vector3 c = centres.Next();
    boxes.emplace_back(c, Vector3{edge(rng), edge(rng), edge(rng)});
  }
  return boxes;
}

// Query cubes of the given edge, centred like the data.
inline std::vector<Bounds> MakeQueryBoxes(Spread spread, float edge) {
  CentreSource centres(spread, 999);
  std::vector<Bounds> q;
  q.reserve(kQueryCount);
  for (int i = 0; i < kQueryCount; ++i) q.emplace_back(centres.Next(), Vector3{edge, edge, edge});
  return q;
}

inline std::vector<Ray> MakeRays(Spread spread) {
  CentreSource centres(spread, 4242);
  std::mt19937 rng(31);
  std::normal_distribution<float> dir(0.0f, 1.0f);
  std::vector<Ray> rays;
  rays.reserve(kQueryCount);
  for (int i = 0; i < kQueryCount; ++i)
    rays.emplace_back(centres.Next(), Vector3{dir(rng), dir(rng), dir(rng)});
  return rays;
}

// View volumes of the kind a camera has: apex at a data-like point, a random direction,
// near 1, far 60, half-angle tan 0.5; the six planes face inward.
inline std::vector<std::array<octree::Plane, 6>> MakeFrustums(Spread spread, int count) {
  CentreSource centres(spread, 5151);
  std::mt19937 rng(53);
  std::normal_distribution<float> dir(0.0f, 1.0f);
  std::vector<std::array<octree::Plane, 6>> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const Vector3 apex = centres.Next();
    const Vector3 fwd = octree::Normalize({dir(rng), dir(rng), dir(rng)});
    const Vector3 helper = std::abs(fwd.y) < 0.9f ? Vector3{0, 1, 0} : Vector3{1, 0, 0};
    const Vector3 right = octree::Normalize(octree::Cross(helper, fwd));
    const Vector3 up = octree::Cross(fwd, right);
    const auto side = [&](Vector3 s) {
      const Vector3 n = octree::Normalize(fwd * 0.5f + s);
      return octree::Plane{n, -octree::Dot(n, apex)};
    };
    out.push_back({octree::Plane{fwd, -octree::Dot(fwd, apex + fwd * 1.0f)},
                   octree::Plane{fwd * -1.0f, octree::Dot(fwd, apex + fwd * 60.0f)}, side(right),
                   side(right * -1.0f), side(up), side(up * -1.0f)});
  }
  return out;
}

inline std::vector<Vector3> MakePoints(int count, std::uint32_t seed) {
  CentreSource centres(Spread::kUniform, seed);
  std::vector<Vector3> p;
  p.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) p.push_back(centres.Next());
  return p;
}

}  // namespace hd::bench
