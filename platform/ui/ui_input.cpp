/*
 * Routes pointer, key and stick input to the buttons and sliders now on screen. Queries compute a
 * fresh layout instead of caching one, so hidden or moved widgets are taken into account at once.
 * A pointer press remembers a slider or a button until release; the slider follows each move, the
 * button fires only if the release lands on it again. Arrow keys and the stick merely leave state
 * behind, which Update turns into slider movement once it is called with the elapsed time.
 */
#include "platform/ui/ui_input.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_layout.h"

namespace hd {

namespace {
constexpr float kTapStep = 0.1f;    // of the slider's range
constexpr float kHoldSpeed = 1.5f;  // ranges per second
constexpr float kStickDeadZone = 0.2f;

// The rectangle is x, y, width, height. Left and top edges count as inside, right and bottom do
// not, so two widgets that touch never both claim a point: with x 0 and width 100, 0 is in and 100
// is out.
bool Inside(const glm::vec4& r, glm::vec2 p) {
  return p.x >= r.x && p.y >= r.y && p.x < r.x + r.z && p.y < r.y + r.w;
}

// The widget an element belongs to: itself or the nearest ancestor with a button or slider
// (an icon or label on a button presses the button).
template <class W>
W* Owning(GameObject* o) {
  // A disabled widget is passed over and the climb goes on. One that is enabled but not
  // interactable is still returned, so callers must test interactable themselves.
  for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent()) {
    if (auto* w = t->gameObject().GetComponent<W>(); w && w->enabled()) return w;
  }
  return nullptr;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
  // plain char can hold.
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

std::optional<UiKey> UiKeyFromName(std::string_view name) {
  const std::string n = Lower(name);
  if (n == "left") return UiKey::Left;
  if (n == "right") return UiKey::Right;
  if (n == "enter" || n == "return" || n == "space") return UiKey::Enter;
  if (n == "escape" || n == "esc" || n == "back") return UiKey::Escape;
  return std::nullopt;
}

GameObject* UiInput::HitTest(glm::vec2 px) const {
  const auto layout = LayoutUi(engine_, screen_);
  // The layout runs back to front, so going backwards meets the top-most element first.
  for (auto it = layout.rbegin(); it != layout.rend(); ++it) {
    if (!Inside(it->rect, px)) continue;
    GameObject* o = it->object;
    if (o->GetComponent<Button>() || o->GetComponent<Slider>()) return o;
    // A fully transparent image lets the pointer through to whatever lies behind it.
    if (auto* img = o->GetComponent<Image>();
        img && img->enabled() && img->blocksInput && img->color().a > 0.0f)
      return o;
  }
  return nullptr;
}

void UiInput::PointerDown(glm::vec2 px) {
  held_ = true;
  GameObject* hit = HitTest(px);
  // Sliders are tried before buttons, and the handle jumps to the pointer at once, without waiting
  // for a move.
  if (Slider* s = Owning<Slider>(hit); s && s->interactable) {
    dragging_ = s;
    DragTo(*s, px);
    return;
  }
  if (Button* b = Owning<Button>(hit); b && b->interactable) {
    pressed_ = b;
    b->SetHeld(true);
  }
}

void UiInput::PointerMove(glm::vec2 px) {
  if (Slider* s = dragging_.Get()) DragTo(*s, px);
}

void UiInput::PointerUp(glm::vec2 px) {
  held_ = false;
  if (Slider* s = dragging_.Get()) DragTo(*s, px);
  dragging_ = nullptr;
  Button* b = pressed_.Get();
  // Cleared before the press is made, so the bound operation already runs with no press pending.
  pressed_ = nullptr;
  if (!b) return;
  b->SetHeld(false);
  // Released on the same button: a click. Sliding off cancels, as on a phone.
  if (Owning<Button>(HitTest(px)) == b) b->Press();
}

void UiInput::DragTo(Slider& s, glm::vec2 px) {
  const auto layout = LayoutUi(engine_, screen_);
  const UiElement* e = FindElement(layout, &s.gameObject());
  // A slider hidden during the drag keeps its value, and a zero width would divide by zero below.
  if (!e || e->rect.z <= 0.0f) return;
  // With x 100 and width 400, a pointer at 300 gives 0.5. Positions past either end are clamped by
  // SetNormalized.
  s.SetNormalized((px.x - e->rect.x) / e->rect.z);
}

Slider* UiInput::SteeringSlider() const {
  for (const auto& e : LayoutUi(engine_, screen_)) {
    if (auto* s = e.object->GetComponent<Slider>(); s && s->enabled() && s->interactable) return s;
  }
  return nullptr;
}

Button* UiInput::ButtonForKey(std::string_view key) const {
  const auto layout = LayoutUi(engine_, screen_);
  for (auto it = layout.rbegin(); it != layout.rend(); ++it) {
    auto* b = it->object->GetComponent<Button>();
    if (b && b->enabled() && b->interactable && Lower(b->key) == Lower(key)) return b;
  }
  return nullptr;
}

Button* UiInput::MainButton() const {
  if (Button* b = ButtonForKey("enter")) return b;
  Button* best = nullptr;
  float best_area = 0.0f;
  for (const auto& e : LayoutUi(engine_, screen_)) {
    auto* b = e.object->GetComponent<Button>();
    if (!b || !b->enabled() || !b->interactable) continue;
    // The strict comparison keeps the first of two equally large buttons, and a button without
    // area is never chosen.
    const float area = e.rect.z * e.rect.w;
    if (area > best_area) {
      best = b;
      best_area = area;
    }
  }
  return best;
}

void UiInput::TapKey(UiKey key) {
  switch (key) {
    case UiKey::Left:
    case UiKey::Right:
      if (Slider* s = SteeringSlider())
        s->SetNormalized(s->normalized() + (key == UiKey::Left ? -kTapStep : kTapStep));
      break;
    case UiKey::Enter:
      if (Button* b = MainButton()) b->Press();
      break;
    case UiKey::Escape:
      if (Button* b = ButtonForKey("escape")) b->Press();
      break;
  }
}

void UiInput::KeyDown(UiKey key) {
  if (key == UiKey::Left) left_ = true;
  if (key == UiKey::Right) right_ = true;
  // Enter and Escape act on the way down. Arrows only set a flag here, and the slider moves in
  // Update.
  if (key == UiKey::Enter || key == UiKey::Escape) TapKey(key);
}

void UiInput::KeyUp(UiKey key) {
  if (key == UiKey::Left) left_ = false;
  if (key == UiKey::Right) right_ = false;
}

void UiInput::Update(float dt) {
  // Left and right held together cancel out. The stick adds to the keys, so right plus a full
  // stick to the right moves at double speed.
  float dir = (right_ ? 1.0f : 0.0f) - (left_ ? 1.0f : 0.0f);
  if (std::abs(stick_) > kStickDeadZone) dir += stick_;
  // A pointer drag takes precedence over keys and stick.
  if (dir == 0.0f || dragging_) return;
  // One held arrow at 60 frames a second moves 1.5 / 60 = 0.025 of the range per frame.
  if (Slider* s = SteeringSlider()) s->SetNormalized(s->normalized() + dir * kHoldSpeed * dt);
}

}  // namespace hd
