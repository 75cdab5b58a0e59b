#pragma once
// Turns pointer, key and controller input into widget actions, with the same hit testing
// for a mouse, a finger and a scripted click: a button fires when the pointer goes down and
// comes up on it; a slider follows the pointer while it is held.
#include <glm/glm.hpp>
#include <optional>
#include <string_view>

#include "platform/core/object.h"

namespace hd {

class Engine;
class GameObject;
class Button;
class Slider;

enum class UiKey { Left, Right, Enter, Escape };
std::optional<UiKey> UiKeyFromName(std::string_view name);  // case-insensitive

class UiInput {
 public:
  explicit UiInput(Engine& engine) : engine_(engine) {}

  void SetScreen(glm::vec2 size) { screen_ = size; }
  glm::vec2 screen() const { return screen_; }

  void PointerDown(glm::vec2 px);
  void PointerMove(glm::vec2 px);
  void PointerUp(glm::vec2 px);
  bool pointerHeld() const { return held_; }

  // A key going down and up again: arrows step the steering slider by a tenth of its range.
  void TapKey(UiKey key);
  void KeyDown(UiKey key);
  void KeyUp(UiKey key);
  // A controller's stick, -1..1: moves the steering slider while held off centre.
  void SetStick(float x) { stick_ = x; }
  // Moves the steering slider for held keys and the stick.
  void Update(float dt);

  // The top-most shown object under the pointer that takes input (a button, a slider, or
  // a panel image that blocks), or null.
  GameObject* HitTest(glm::vec2 px) const;
  // The slider the arrows and the stick move: the first shown interactable one.
  Slider* SteeringSlider() const;
  // The button Enter presses: one marked "Enter", else the largest shown interactable one.
  Button* MainButton() const;
  Button* ButtonForKey(std::string_view key) const;

 private:
  void DragTo(Slider& s, glm::vec2 px);

  Engine& engine_;
  glm::vec2 screen_{540.0f, 960.0f};
  bool held_ = false;
  Ref<Button> pressed_;
  Ref<Slider> dragging_;
  bool left_ = false, right_ = false;
  float stick_ = 0.0f;
};

}  // namespace hd
