// Helpers for the octree suites: a log sink and a debug drawer that record what they get.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "octree/geometry.h"
#include "octree/log.h"

namespace hd::octree::testing {

// Installed for its lifetime; records every message instead of writing to stderr.
class CapturedLog : public LogSink {
 public:
  CapturedLog() { SetLogSink(this); }
  ~CapturedLog() override { SetLogSink(nullptr); }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  void Error(std::string_view m) override { errors.emplace_back(m); }
  void Warning(std::string_view m) override { warnings.emplace_back(m); }

  std::vector<std::string> errors;
  std::vector<std::string> warnings;
};

// Records every drawing call as a line of text.
class RecordedDraw : public DebugDraw {
 public:
  RecordedDraw() { SetDebugDraw(this); }
  ~RecordedDraw() override { SetDebugDraw(nullptr); }
  RecordedDraw(const RecordedDraw&) = delete;
  RecordedDraw& operator=(const RecordedDraw&) = delete;

  void SetColor(Color c) override {
    calls.push_back("color " + F(c.r) + " " + F(c.g) + " " + F(c.b) + " " + F(c.a));
  }
  void WireCube(Vector3 c, Vector3 s) override { calls.push_back("wire " + V(c) + " " + V(s)); }
  void SolidCube(Vector3 c, Vector3 s) override { calls.push_back("solid " + V(c) + " " + V(s)); }
  void Icon(Vector3 p, std::string_view name, bool scaled) override {
    calls.push_back("icon " + V(p) + " " + std::string(name) + (scaled ? " scaled" : ""));
  }

  std::vector<std::string> calls;

 private:
  static std::string F(float v) { return detail::FormatFloat(v); }
  static std::string V(Vector3 v) { return "(" + F(v.x) + "," + F(v.y) + "," + F(v.z) + ")"; }
};

inline Bounds Cube(Vector3 center, float edge) {
  return Bounds(center, {edge, edge, edge});
}

// The six inward-facing planes of an axis-aligned box: a view volume in its simplest form.
inline std::array<Plane, 6> BoxPlanes(Vector3 lo, Vector3 hi) {
  return {Plane{{1, 0, 0}, -lo.x}, Plane{{-1, 0, 0}, hi.x}, Plane{{0, 1, 0}, -lo.y},
          Plane{{0, -1, 0}, hi.y}, Plane{{0, 0, 1}, -lo.z}, Plane{{0, 0, -1}, hi.z}};
}

}  // namespace hd::octree::testing
