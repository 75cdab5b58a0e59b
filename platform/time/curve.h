#pragma once
// A keyframed curve: a scalar function of time given by keys (t, v), linear between keys and
// held at the first and last values outside them. Scenes write it as [[t, v], ...].
#include <string>
#include <vector>

#include "platform/core/reflect.h"

namespace hd {

struct CurveKey {
  float time = 0.0f;
  float value = 0.0f;
  friend bool operator==(const CurveKey&, const CurveKey&) = default;
};

class Curve {
 public:
  Curve() = default;
  // Keys must be in non-decreasing time order (two keys at one time make a step).
  explicit Curve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {}
  static Curve Constant(float value) { return Curve({{0.0f, value}}); }

  // 0 for a curve with no keys.
  float Evaluate(float t) const;
  const std::vector<CurveKey>& keys() const { return keys_; }

 private:
  std::vector<CurveKey> keys_;
};

template <>
struct FieldCodec<Curve> {
  static void Read(const nlohmann::json& v, Curve& out, LoadContext& ctx, const std::string& p);
};

}  // namespace hd
