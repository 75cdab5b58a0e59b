#pragma once
// Sets a level's colour mood: the camera background, the fog and one shared material take
// the same palette colour; a new one is drawn at every fifth level number. The profile keys
// of the level number and of the drawn entry are scene data; the defaults are the game's.
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"

namespace hd::scenery {

class Fogchange : public Behaviour {
 public:
  Ref<Camera> _camera;
  Ref<Material> _mat;
  std::vector<glm::vec4> _colors;
  std::string levelKey = "LevelText";    // int: the level number shown to the player
  std::string paletteKey = "_Fogcolor";  // int: the drawn palette entry, kept between levels

  static void Describe(TypeBuilder<Fogchange>& t) {
    t.Field("_camera", &Fogchange::_camera)
        .Field("_mat", &Fogchange::_mat)
        .Field("_colors", &Fogchange::_colors)
        .Field("levelKey", &Fogchange::levelKey)
        .Field("paletteKey", &Fogchange::paletteKey);
  }

  void OnFirstFrame() override;
};

}  // namespace hd::scenery
