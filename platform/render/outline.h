#pragma once
// The mesh outline effect: while switched on, an outline of `color` is drawn around the
// meshes of its object and its children. It is a behaviour so that a game type can derive
// from it and react to being switched on.
#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace hd {

class Outline : public Behaviour {
 public:
  glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  float width = 0.04f;  // world units

  static void Describe(TypeBuilder<Outline>& t) {
    t.Field("color", &Outline::color).Field("width", &Outline::width);
  }
  void SetColor(const glm::vec4& c) { color = c; }
};

}  // namespace hd
