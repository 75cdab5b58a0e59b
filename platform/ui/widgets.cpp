/*
 * Holds the geometry and value rules behind the interface widgets. Canvases enter a shared list
 * when attached and leave it when destroyed; the layout reads that list, asks each root canvas for
 * its scale and lets UiRect place the elements. Image and Slider keep values set through their
 * setters in range, NaN included.
 */
#include <algorithm>

#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_rect.h"

namespace hd {

namespace {
std::vector<Canvas*>& AttachedCanvases() {
  static std::vector<Canvas*> all;
  return all;
}
}  // namespace

Canvas::~Canvas() {
  auto& all = AttachedCanvases();
  // Keeps the remaining canvases in order, and does nothing for a canvas that was never attached.
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void Canvas::OnAttached() {
  AttachedCanvases().push_back(this);
}

const std::vector<Canvas*>& Canvas::Attached() {
  return AttachedCanvases();
}

float Canvas::ScaleFor(float screen_w, float screen_h) const {
  // The whole reference rectangle stays visible; the spare side grows.
  const float sx = screen_w / std::max(1.0f, referenceWidth);
  const float sy = screen_h / std::max(1.0f, referenceHeight);
  // A 1920x1080 window with the default reference gives min(1.78, 0.5625) = 0.5625. The lower
  // bound keeps the scale above zero, because LayoutUi divides by it.
  return std::max(1e-4f, std::min(sx, sy));
}

glm::vec4 UiRect::Place(const glm::vec4& parent) const {
  glm::vec4 r;
  for (int axis = 0; axis < 2; ++axis) {
    const float base = parent[axis];
    const float extent = parent[axis + 2];
    const float a0 = base + anchorTopLeft[axis] * extent;
    const float a1 = base + anchorBottomRight[axis] * extent;
    float len, start;
    if (anchorTopLeft[axis] == anchorBottomRight[axis]) {
      len = std::max(0.0f, size[axis]);
      start = a0 + position[axis] - origin[axis] * len;
    } else {
      // For a parent 1080 wide, anchors 0 and 1, size -40 and origin 0.5, the length is 1040 and
      // the start 20: a margin of 20 on both sides.
      len = (a1 - a0) + size[axis];
      start = a0 + position[axis] - origin[axis] * size[axis];
    }
    r[axis] = start;
    r[axis + 2] = std::max(0.0f, len);
  }
  return r;
}

void Image::Describe(TypeBuilder<Image>& t) {
  t.Field("color", &Image::mainColor)
      .Field("fill", &Image::fill)
      .Field("fillAmount", &Image::fill_amount_)
      .Field("radius", &Image::radius)
      .Field("shape", &Image::shape)
      .Field("blocksInput", &Image::blocksInput);
}

void Image::SetFillAmount(float f) {
  // A NaN passes through std::clamp unchanged, hence the self-comparison that follows.
  fill_amount_ = std::clamp(f, 0.0f, 1.0f);
  if (!(fill_amount_ == fill_amount_)) fill_amount_ = 0.0f;  // NaN shows empty
}

void Slider::Describe(TypeBuilder<Slider>& t) {
  t.Field("minimum", &Slider::minimum)
      .Field("maximum", &Slider::maximum)
      .Field("value", &Slider::value_)
      .Field("interactable", &Slider::interactable)
      .Field("trackColor", &Slider::trackColor)
      .Field("fillColor", &Slider::fillColor)
      .Field("handleColor", &Slider::handleColor);
}

void Slider::SetValue(float v) {
  // The bounds are sorted because a slider may run backwards, with minimum above maximum, and
  // std::clamp needs them in order.
  const float lo = std::min(minimum, maximum);
  const float hi = std::max(minimum, maximum);
  value_ = v == v ? std::clamp(v, lo, hi) : lo;
}

float Slider::normalized() const {
  const float span = maximum - minimum;
  // Works for reversed ranges too: minimum 10, maximum 0 and value 2.5 give -7.5 / -10 = 0.75. The
  // clamp covers bounds that changed after the value was set.
  return span == 0.0f ? 0.0f : std::clamp((value_ - minimum) / span, 0.0f, 1.0f);
}

void Slider::SetNormalized(float t) {
  SetValue(minimum + std::clamp(t, 0.0f, 1.0f) * (maximum - minimum));
}

}  // namespace hd
