#pragma once
// Internal to the renderer: opaque meshes grouped by what their draw shares (mesh, colour,
// shading, winding), so that each group goes to the GPU as one instanced draw.
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/bounds.h"

namespace hd {

struct BatchKey {
  int mesh = 0;
  int mode = 0;  // 0 smooth, 1 flat, 2 unlit
  bool front_cw = true;
  glm::vec4 color{1.0f};
  float gloss = 0.25f;

  friend bool operator<(const BatchKey& a, const BatchKey& b) {
    return std::tie(a.mesh, a.mode, a.front_cw, a.color.r, a.color.g, a.color.b, a.color.a,
                    a.gloss) < std::tie(b.mesh, b.mode, b.front_cw, b.color.r, b.color.g, b.color.b,
                                        b.color.a, b.gloss);
  }
};

// Per-instance data as the vertex shader reads it: the model matrix's four columns, the
// normal matrix's three, then the group's colour and gloss, so that groups of one mesh,
// shading and winding can go to the GPU in one draw.
struct BatchInstance {
  float model[16];
  float normal[9];
  float color[4];
  float gloss;
};

// Whether some of the box lies on the inner side of all six view planes (normal inward,
// inside when dot(n, p) + d >= 0). Boxes near a corner of the view may pass while outside.
bool BoxInView(const std::array<glm::vec4, 6>& planes, const Bounds& box);

class MeshBatches {
 public:
  using Group = std::pair<const BatchKey, std::vector<BatchInstance>>;

  // Keeps the groups' storage for the next frame.
  void Clear();
  void Add(const BatchKey& key, const glm::mat4& model, const glm::mat3& normal);
  const std::map<BatchKey, std::vector<BatchInstance>>& groups() const { return groups_; }
  std::size_t instanceCount() const;

  // The non-empty groups in the order to draw them as seen from `eye`: those whose copies
  // all look small first, the ground and other big surfaces last, each group's copies
  // nearest first. Covered pixels of what comes later then fail the depth test before they
  // are shaded, instead of being shaded and painted over.
  const std::vector<const Group*>& DrawOrder(const glm::vec3& eye);

  // One instanced draw: the copies of neighbours in the draw order that differ only in
  // colour or gloss (which each copy carries), in that order. A draw costs the driver more
  // than its copies do; only neighbours merge, so every copy is drawn in the order above and
  // ties in depth resolve the same way.
  struct Draw {
    const BatchKey* key = nullptr;  // the first group's: mesh, mode and winding hold for all
    std::vector<BatchInstance> rows;
  };
  // DrawOrder's groups as draws; valid until the next call.
  std::span<const Draw> Draws(const glm::vec3& eye);

 private:
  std::map<BatchKey, std::vector<BatchInstance>> groups_;
  std::vector<const Group*> order_;
  // Scratch for DrawOrder, kept so that a frame allocates nothing once the groups have grown.
  std::vector<std::pair<float, const Group*>> keyed_;
  std::vector<std::pair<float, std::size_t>> by_distance_;
  std::vector<BatchInstance> sorted_;
  std::vector<Draw> draws_;  // kept across frames with their rows' capacity
};

}  // namespace hd
