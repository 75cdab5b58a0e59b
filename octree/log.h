// Replaceable hooks for the octrees' messages and debug drawing. The defaults write errors
// and warnings to stderr and draw nothing; an application installs its own to route them
// into its engine. The hooks are process-wide and, like the trees, single-threaded.
#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <iostream>
#include <string>
#include <string_view>

#include "octree/geometry.h"

namespace hd::octree {

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Error(std::string_view message) = 0;
  virtual void Warning(std::string_view message) = 0;
};

class StderrLogSink final : public LogSink {
 public:
  void Error(std::string_view message) override {
    std::cerr << "octree error: " << message << '\n';
  }
  void Warning(std::string_view message) override {
    std::cerr << "octree warning: " << message << '\n';
  }
};

struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;
  bool operator==(const Color&) const = default;
};

class DebugDraw {
 public:
  virtual ~DebugDraw() = default;
  virtual void SetColor(Color) {}
  virtual void WireCube(Vector3 /*center*/, Vector3 /*size*/) {}
  virtual void SolidCube(Vector3 /*center*/, Vector3 /*size*/) {}
  virtual void Icon(Vector3 /*position*/, std::string_view /*imageName*/, bool /*allowScaling*/) {}
};

namespace detail {
inline StderrLogSink& DefaultLogSink() {
  static StderrLogSink sink;
  return sink;
}
inline DebugDraw& DefaultDebugDraw() {
  static DebugDraw draw;
  return draw;
}
inline LogSink* currentLogSink = nullptr;
inline DebugDraw* currentDebugDraw = nullptr;
}  // namespace detail

// Passing nullptr restores the default. The caller keeps the object alive while installed.
inline void SetLogSink(LogSink* sink) {
  detail::currentLogSink = sink;
}
inline void SetDebugDraw(DebugDraw* draw) {
  detail::currentDebugDraw = draw;
}

inline LogSink& Log() {
  return detail::currentLogSink ? *detail::currentLogSink : detail::DefaultLogSink();
}
inline DebugDraw& Draw() {
  return detail::currentDebugDraw ? *detail::currentDebugDraw : detail::DefaultDebugDraw();
}

namespace detail {
inline void LogChildArrayLength(std::size_t length) {
  Log().Error("Child octree array must be length 8. Was length: " + std::to_string(length));
}
inline void LogChildCreationFailed() {
  Log().Error("Child creation failed for an unknown reason. Early exit.");
}
inline void LogAddAborted(int attempts) {
  Log().Error("Aborted Add operation as it seemed to be going on forever (" +
              std::to_string(attempts) + ") attempts at growing the octree.");
}
// Shortest decimal form that reads back to the same float: 20, 12.5, 0.1.
inline std::string FormatFloat(float value) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
  // No floating-point to_chars in this library: the fewest %g digits that read back.
  char buf[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(buf, nullptr) == value) break;
  }
  return buf;
#else
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
#endif
}
inline void LogMinSizeAdjusted(float requested, float adjusted) {
  Log().Warning("Minimum node size " + FormatFloat(requested) +
                " is larger than the initial world size; adjusted to " + FormatFloat(adjusted) +
                ".");
}
}  // namespace detail

}  // namespace hd::octree
