#include <algorithm>

#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_rect.h"

namespace hd {

float Canvas::ScaleFor(float screen_w, float screen_h) const {
  // The whole reference rectangle stays visible; the spare side grows.
  const float sx = screen_w / std::max(1.0f, referenceWidth);
  const float sy = screen_h / std::max(1.0f, referenceHeight);
  return std::max(1e-4f, std::min(sx, sy));
}

glm::vec4 UiRect::Place(const glm::vec4& parent) const {
  glm::vec4 r;
  for (int axis = 0; axis < 2; ++axis) {
    const float origin = parent[axis];
    const float extent = parent[axis + 2];
    const float a0 = origin + anchorMin[axis] * extent;
    const float a1 = origin + anchorMax[axis] * extent;
    float len, start;
    if (anchorMin[axis] == anchorMax[axis]) {
      len = std::max(0.0f, size[axis]);
      start = a0 + position[axis] - pivot[axis] * len;
    } else {
      len = (a1 - a0) + size[axis];
      start = a0 + position[axis] - pivot[axis] * size[axis];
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
      .Field("blocksInput", &Image::blocksInput);
}

void Image::SetFillAmount(float f) {
  fill_amount_ = std::clamp(f, 0.0f, 1.0f);
  if (!(fill_amount_ == fill_amount_)) fill_amount_ = 0.0f;  // NaN shows empty
}

void Slider::Describe(TypeBuilder<Slider>& t) {
  t.Field("minValue", &Slider::minValue)
      .Field("maxValue", &Slider::maxValue)
      .Field("value", &Slider::value_)
      .Field("interactable", &Slider::interactable)
      .Field("trackColor", &Slider::trackColor)
      .Field("fillColor", &Slider::fillColor)
      .Field("handleColor", &Slider::handleColor);
}

void Slider::SetValue(float v) {
  const float lo = std::min(minValue, maxValue);
  const float hi = std::max(minValue, maxValue);
  value_ = v == v ? std::clamp(v, lo, hi) : lo;
}

float Slider::normalized() const {
  const float span = maxValue - minValue;
  return span == 0.0f ? 0.0f : std::clamp((value_ - minValue) / span, 0.0f, 1.0f);
}

void Slider::SetNormalized(float t) {
  SetValue(minValue + std::clamp(t, 0.0f, 1.0f) * (maxValue - minValue));
}

}  // namespace hd
