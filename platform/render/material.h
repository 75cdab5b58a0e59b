#pragma once
// A material: the main colour and shading of the renderers that point at it. Materials are
// components on holder objects so that any number of renderers share one by path, and a
// change of its colour shows on all of them.
#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace hd {

class Material : public Component {
 public:
  glm::vec4 mainColor{1.0f};
  bool flatShading = false;  // faceted look: one normal per face
  float gloss = 0.25f;       // strength of the highlight, 0 for matte
  bool unlit = false;        // shows the colour as is (glows, sky props)

  static void Describe(TypeBuilder<Material>& t) {
    t.Field("color", &Material::mainColor)
        .Field("flat", &Material::flatShading)
        .Field("gloss", &Material::gloss)
        .Field("unlit", &Material::unlit);
  }
  const glm::vec4& color() const { return mainColor; }
  void SetColor(const glm::vec4& c) { mainColor = c; }
};

}  // namespace hd
