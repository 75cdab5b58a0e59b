#include "platform/ui/ui_layout.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_rect.h"

namespace hd {

namespace {
// Rectangles are computed in reference units and scaled once, so rounding never drifts.
void Walk(GameObject& o, const glm::vec4& parent_ref, float scale, std::vector<UiElement>& out) {
  if (!o.activeSelf()) return;
  glm::vec4 r = parent_ref;
  if (const auto* rect = o.GetComponent<UiRect>()) r = rect->Place(parent_ref);
  out.push_back({&o, r * scale, scale});
  for (Transform* c : o.transform().children()) Walk(c->gameObject(), r, scale, out);
}
}  // namespace

std::vector<UiElement> LayoutUi(const Engine& engine, glm::vec2 screen) {
  std::vector<std::pair<Canvas*, GameObject*>> canvases;
  for (Canvas* c : Canvas::Attached()) {
    GameObject& o = c->gameObject();
    if (&o.engine() != &engine || o.destroyPending() || !o.activeInHierarchy()) continue;
    // Only the first canvas of an object counts, as a search of its components would find.
    if (!c->enabled() || o.GetComponent<Canvas>() != c) continue;
    // A canvas inside another canvas is laid out as part of its parent.
    bool nested = false;
    for (Transform* p = o.transform().parent(); p; p = p->parent()) {
      if (p->gameObject().GetComponent<Canvas>()) nested = true;
    }
    if (!nested) canvases.emplace_back(c, &o);
  }
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const auto& a, const auto& b) { return a.first->order < b.first->order; });
  std::vector<UiElement> out;
  for (auto& [canvas, object] : canvases) {
    const float scale = canvas->ScaleFor(screen.x, screen.y);
    const glm::vec4 root(0.0f, 0.0f, screen.x / scale, screen.y / scale);
    Walk(*object, root, scale, out);
  }
  return out;
}

const UiElement* FindElement(const std::vector<UiElement>& layout, const GameObject* object) {
  for (const auto& e : layout) {
    if (e.object == object) return &e;
  }
  return nullptr;
}

}  // namespace hd
