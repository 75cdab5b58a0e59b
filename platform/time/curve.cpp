/*
 * Evaluates keyframed curves and reads them from JSON. Read refuses keys that go back in time,
 * which the binary search in Evaluate depends on. It fills a separate vector and assigns out only
 * at the end.
 */
#include "platform/time/curve.h"

#include <algorithm>

namespace hd {

float Curve::Evaluate(float t) const {
  if (keys_.empty()) return 0.0f;
  // These two exits also guarantee that the search below finds a key on both sides of t.
  if (t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  // First key strictly after t; the one before it starts the segment.
  const auto hi = std::upper_bound(keys_.begin(), keys_.end(), t,
                                   [](float x, const CurveKey& k) { return x < k.time; });
  const auto lo = hi - 1;
  const float span = hi->time - lo->time;
  if (span <= 0.0f) return hi->value;
  // The share of the segment already passed: between (1, 10) and (3, 20), t = 1.5 gives f = 0.25
  // and the value 12.5.
  const float f = (t - lo->time) / span;
  return lo->value + (hi->value - lo->value) * f;
}

void FieldCodec<Curve>::Read(const nlohmann::json& v, Curve& out, LoadContext& ctx,
                             const std::string& p) {
  if (!v.is_array()) ctx.Expected(p, "a curve [[t, v], ...]", v);
  std::vector<CurveKey> keys;
  keys.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    const auto& k = v[i];
    const std::string kp = p + "/" + std::to_string(i);
    if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
      ctx.Expected(kp, "a key [t, v] of two numbers", k);
    const CurveKey key{k[0].get<float>(), k[1].get<float>()};
    // Equal times are allowed and make a step: with (1, 0) and (1, 5) inside a curve, t = 1
    // already gives 5.
    if (!keys.empty() && key.time < keys.back().time)
      ctx.Fail(kp, "key time " + std::to_string(key.time) + " comes before the previous key's " +
                       std::to_string(keys.back().time) + "; keys go in time order");
    keys.push_back(key);
  }
  out = Curve(std::move(keys));
}

}  // namespace hd
