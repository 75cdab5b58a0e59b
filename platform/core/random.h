#pragma once
// The game's random source: seedable, so a headless run with --seed is repeatable.
#include <cstdint>
#include <glm/glm.hpp>
#include <random>

namespace hd {

class RandomSource {
 public:
  explicit RandomSource(std::uint64_t seed = 0) : gen_(seed) {}
  void Seed(std::uint64_t seed) { gen_.seed(seed); }
  // Integer in [min, max); min when the range is empty.
  std::int32_t Range(std::int32_t min, std::int32_t max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<std::int32_t>(min, max - 1)(gen_);
  }
  // Float in [min, max] (either order).
  float Range(float min, float max) {
    if (max < min) std::swap(min, max);
    if (max == min) return min;
    return min + (max - min) * Value();
  }
  // A uniformly drawn point inside the unit sphere.
  glm::vec3 InsideUnitSphere() {
    for (;;) {
      const glm::vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
      if (glm::dot(p, p) <= 1.0f) return p;
    }
  }
  // Float in [0, 1].
  float Value() { return static_cast<float>(gen_() >> 40) / static_cast<float>((1u << 24) - 1); }

 private:
  std::mt19937_64 gen_;
};

}  // namespace hd
