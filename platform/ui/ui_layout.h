#pragma once
// Lays out every visible interface element of the scene for a screen size, in screen
// pixels, in drawing order (back to front). Hit testing walks the same list backwards.
#include <glm/glm.hpp>
#include <vector>

namespace hd {

class Engine;
class GameObject;

struct UiElement {
  GameObject* object = nullptr;
  glm::vec4 rect{0.0f};  // x, y, w, h in pixels, y down
  float scale = 1.0f;    // pixels per reference unit
};

std::vector<UiElement> LayoutUi(const Engine& engine, glm::vec2 screen);
// The element of `object` in a layout, or null when it is not shown.
const UiElement* FindElement(const std::vector<UiElement>& layout, const GameObject* object);

}  // namespace hd
