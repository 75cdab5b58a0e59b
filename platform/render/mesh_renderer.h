#pragma once
// Draws one primitive mesh with a material (or its own colour when it has none).
#include <glm/glm.hpp>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/bounds.h"
#include "platform/render/material.h"
#include "platform/render/primitive.h"

namespace hd {

class MeshRenderer : public Component {
 public:
  Primitive mesh = Primitive::Box;
  Ref<Material> material;
  glm::vec4 color{1.0f};    // used while no material is set
  bool castShadows = true;  // planes never do: they are the ground

  static void Describe(TypeBuilder<MeshRenderer>& t);

  Material* GetMaterial() const { return material.Get(); }
  void SetMaterial(Material* m) { material = m; }
  glm::vec4 EffectiveColor() const { return material ? material->mainColor : color; }
  // The world-space box around the transformed mesh.
  Bounds bounds() const;
};

}  // namespace hd
