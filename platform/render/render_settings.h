#pragma once
// Scene-wide look: ambient light and linear fog. One per scene; the first active one counts.
#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace hd {

class Engine;

class RenderSettings : public Component {
 public:
  glm::vec4 ambientColor{0.55f, 0.58f, 0.65f, 1.0f};
  bool fog = true;
  glm::vec4 fogColor{0.7f, 0.85f, 0.95f, 1.0f};
  float fogStart = 30.0f;
  float fogEnd = 120.0f;
  // Shadows of the meshes cast along the light onto the ground plane y = shadowGround.
  bool shadows = true;
  glm::vec4 shadowColor{0.1f, 0.12f, 0.2f, 0.28f};
  float shadowGround = 0.0f;

  static void Describe(TypeBuilder<RenderSettings>& t) {
    t.Field("ambient", &RenderSettings::ambientColor)
        .Field("fog", &RenderSettings::fog)
        .Field("fogColor", &RenderSettings::fogColor)
        .Field("fogStart", &RenderSettings::fogStart)
        .Field("fogEnd", &RenderSettings::fogEnd)
        .Field("shadows", &RenderSettings::shadows)
        .Field("shadowColor", &RenderSettings::shadowColor)
        .Field("shadowGround", &RenderSettings::shadowGround);
  }
  void SetFogColor(const glm::vec4& c) { fogColor = c; }

  static RenderSettings* Find(const Engine& engine);
};

}  // namespace hd
