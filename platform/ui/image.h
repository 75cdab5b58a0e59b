#pragma once
// A coloured rectangle (optionally rounded, or a star) with a fill amount: horizontal fills grow
// from the left edge, radial fills sweep clockwise from the top. Switching the component off hides
// it.
#include <algorithm>
#include <glm/glm.hpp>
#include <string>

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace hd {

enum class FillMethod { None, Horizontal, Radial };

class Image : public Component {
 public:
  glm::vec4 mainColor{1.0f};
  std::string fill = "none";   // none, horizontal or radial
  float radius = 0.0f;         // corner radius, reference units; half the size gives a circle
  std::string shape = "rect";  // rect, or star: a five-pointed star filling the rectangle
  bool blocksInput = true;     // an opaque panel stops clicks to what lies behind it

  static void Describe(TypeBuilder<Image>& t);

  const glm::vec4& color() const { return mainColor; }
  void SetColor(const glm::vec4& c) { mainColor = c; }
  // Always within 0..1, also for a value written in the scene file.
  float fillAmount() const { return fill_amount_ >= 0.0f ? std::min(fill_amount_, 1.0f) : 0.0f; }
  // Clamped to 0..1.
  void SetFillAmount(float f);
  bool star() const { return shape == "star"; }
  FillMethod fillMethod() const {
    return fill == "horizontal" ? FillMethod::Horizontal
           : fill == "radial"   ? FillMethod::Radial
                                : FillMethod::None;
  }

 private:
  float fill_amount_ = 1.0f;
};

}  // namespace hd
