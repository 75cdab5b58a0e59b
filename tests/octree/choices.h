// Where the differential runs take their decisions from: a seeded generator in the unit
// tests, the fuzzer's bytes in the fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>

#include "octree/geometry.h"

namespace hd::octree::testing {

class Choices {
 public:
  virtual ~Choices() = default;
  virtual bool Exhausted() const = 0;
  // Some value in 0..255 at least; 0 once exhausted.
  virtual std::uint32_t Next() = 0;

  std::uint32_t Below(std::uint32_t n) { return Next() % n; }
  bool OneIn(std::uint32_t n) { return Below(n) == 0; }

  // Coordinates on a half-unit grid, so faces, dividing planes and ties come up often.
  float Coord() { return (static_cast<float>(Below(81)) - 40.0f) * 0.5f; }
  // Now and then far enough out to make the tree grow a few times.
  float SpreadCoord() {
    return OneIn(16) ? (static_cast<float>(Below(81)) - 40.0f) * 25.0f : Coord();
  }
  Vector3 Point() { return {SpreadCoord(), SpreadCoord(), SpreadCoord()}; }
  Vector3 Direction() {
    const Vector3 d{Coord(), Coord(), Coord()};
    return d == Vector3{} ? Vector3{1, 0, 0} : d;
  }
};

class RandomChoices final : public Choices {
 public:
  explicit RandomChoices(std::uint32_t seed) : rng_(seed) {}
  bool Exhausted() const override { return false; }
  std::uint32_t Next() override { return static_cast<std::uint32_t>(rng_()); }

 private:
  std::mt19937 rng_;
};

class ByteChoices final : public Choices {
 public:
  ByteChoices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Exhausted() const override { return pos_ >= size_; }
  std::uint32_t Next() override { return pos_ < size_ ? data_[pos_++] : 0u; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace hd::octree::testing
