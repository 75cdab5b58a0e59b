#pragma once
// Where the engine meets the octree library: value conversions and a bridge that sends the
// octree's debug drawing into the engine's.
#include <glm/glm.hpp>

#include "octree/geometry.h"
#include "octree/log.h"
#include "platform/render/debug_draw.h"
#include "platform/core/log.h"
#include "platform/core/bounds.h"

namespace hd::scenery {

inline octree::Vector3 ToOctree(const glm::vec3& v) {
  return {v.x, v.y, v.z};
}
inline glm::vec3 FromOctree(const octree::Vector3& v) {
  return {v.x, v.y, v.z};
}
inline octree::Bounds ToOctree(const Bounds& b) {
  return octree::Bounds::FromExtents(ToOctree(b.center), ToOctree(b.extents));
}

// Sends the octrees' errors and warnings to the engine's log.
class OctreeLogToEngine final : public octree::LogSink {
 public:
  void Error(std::string_view message) override { LogError(message); }
  void Warning(std::string_view message) override { LogWarning(message); }
};

// Installs itself as the octrees' drawing target for its lifetime. Solid boxes are drawn as
// wire boxes: the engine's debug drawing has lines only.
class OctreeDrawScope final : public octree::DebugDraw {
 public:
  explicit OctreeDrawScope(hd::DebugDraw& out) : out_(out) { octree::SetDebugDraw(this); }
  ~OctreeDrawScope() override { octree::SetDebugDraw(nullptr); }
  OctreeDrawScope(const OctreeDrawScope&) = delete;
  OctreeDrawScope& operator=(const OctreeDrawScope&) = delete;

  void SetColor(octree::Color c) override { out_.SetColor({c.r, c.g, c.b, c.a}); }
  void WireCube(octree::Vector3 center, octree::Vector3 size) override {
    out_.WireBox(FromOctree(center), FromOctree(size));
  }
  void SolidCube(octree::Vector3 center, octree::Vector3 size) override {
    out_.WireBox(FromOctree(center), FromOctree(size));
  }

 private:
  hd::DebugDraw& out_;
};

}  // namespace hd::scenery
