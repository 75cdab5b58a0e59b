#pragma once
// Internal to the renderer: what a frame hands the driver, counted where the draws are issued
// (the frame benchmark reports it).
#include <cstdint>

namespace hd {

struct DrawStats {
  std::int64_t draws = 0;
  std::int64_t triangles = 0;  // points and lines are counted as draws only
};

// The counters of the frame being drawn; the renderer resets them when a frame starts.
DrawStats& CurrentDrawStats();

inline void CountDraw(std::int64_t triangles) {
  DrawStats& s = CurrentDrawStats();
  ++s.draws;
  s.triangles += triangles;
}

}  // namespace hd
