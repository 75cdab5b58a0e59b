#include "platform/render/debug_draw.h"

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace hd {

void DebugDraw::AddLine(const glm::vec3& from, const glm::vec3& to) {
  lines_.push_back({from, to, color_});
}

void DebugDraw::WireBox(const glm::vec3& center, const glm::vec3& size) {
  const glm::vec3 h = size * 0.5f;
  auto corner = [&](int i) {
    return center + glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
  };
  // Corners differing in one bit share an edge.
  for (int i = 0; i < 8; ++i) {
    for (int bit = 1; bit < 8; bit <<= 1) {
      if (!(i & bit)) AddLine(corner(i), corner(i | bit));
    }
  }
}

void DebugDraw::Clear() {
  lines_.clear();
  color_ = glm::vec4(1.0f);
}

void CollectDebugDraw(Engine& engine, DebugDraw& draw) {
  draw.Clear();
  // Indexing, not iterators: a debug-draw step must not add objects, but stay safe if it does.
  const auto& objects = engine.objects();
  for (std::size_t i = 0; i < objects.size(); ++i) {
    GameObject& o = *objects[i];
    if (o.destroyPending() || !o.activeInHierarchy()) continue;
    for (std::size_t j = 0; j < o.components().size(); ++j) {
      auto* b = dynamic_cast<Behaviour*>(o.components()[j].get());
      if (b && b->enabled() && b->started()) b->OnDebugDraw(draw);
    }
  }
}

}  // namespace hd
