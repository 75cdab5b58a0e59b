#pragma once
// The root of an interface: its rectangle is the whole screen, measured in units of a
// portrait reference resolution, so a layout made for 1080x1920 fits any window.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace hd {

class Canvas : public Component {
 public:
  float referenceWidth = 1080.0f;
  float referenceHeight = 1920.0f;
  std::int32_t order = 0;  // higher draws on top and gets input first

  static void Describe(TypeBuilder<Canvas>& t) {
    t.Field("referenceWidth", &Canvas::referenceWidth)
        .Field("referenceHeight", &Canvas::referenceHeight)
        .Field("order", &Canvas::order);
  }
  ~Canvas() override;
  void OnAttached() override;

  // Screen pixels per reference unit.
  float ScaleFor(float screen_w, float screen_h) const;

  // Every canvas on an object, oldest first: the layout looks here instead of walking all
  // the scene's objects, which run to thousands.
  static const std::vector<Canvas*>& Attached();
};

}  // namespace hd
