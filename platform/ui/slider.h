#pragma once
// A horizontal slider with minimum, maximum and value, dragged by mouse or finger; the
// keyboard arrows and a controller's stick move it too.
#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace hd {

class Slider : public Component {
 public:
  float minimum = 0.0f;
  float maximum = 1.0f;
  bool interactable = true;
  glm::vec4 trackColor{1.0f, 1.0f, 1.0f, 0.35f};
  glm::vec4 fillColor{1.0f, 0.8f, 0.2f, 0.0f};  // the part left of the handle; clear: none
  glm::vec4 handleColor{1.0f, 1.0f, 1.0f, 1.0f};

  static void Describe(TypeBuilder<Slider>& t);

  float value() const { return value_; }
  // Clamped to the range.
  void SetValue(float v);
  // 0 at the minimum, 1 at the maximum.
  float normalized() const;
  void SetNormalized(float t);

 private:
  float value_ = 0.0f;
};

}  // namespace hd
