/*
 * Reduces sample buffers to single numbers that tests can hold against bounds, and renders clips
 * from recipes written inline as JSON text.
 */
#pragma once
// Small measurements on rendered samples, shared by the audio suites.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/audio_recipe.h"

namespace hd::audio_test {

inline float Peak(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  float peak = 0;
  // The end is clamped to the buffer, so the default covers everything; an empty range gives 0.
  for (std::size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::abs(s[i]));
  return peak;
}

inline double Rms(const std::vector<float>& s) {
  double sum = 0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

// Upward zero crossings per second between two sample indices.
inline double CrossingRate(const std::vector<float>& s, int rate, std::size_t from,
                           std::size_t to) {
  // Here the end is not clamped: callers need from < to <= s.size(). Ten crossings in 2205 samples
  // at 22050 Hz give 100.
  int count = 0;
  for (std::size_t i = from + 1; i < to; ++i) count += (s[i - 1] < 0 && s[i] >= 0) ? 1 : 0;
  return count * static_cast<double>(rate) / static_cast<double>(to - from);
}

inline AudioClip Render(const std::string& text) {
  return SynthesizeClip(nlohmann::json::parse(text), "test", "t.json");
}

}  // namespace hd::audio_test
