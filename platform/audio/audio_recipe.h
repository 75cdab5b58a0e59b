#pragma once
// Sound recipes: small JSON descriptions of synthesised sounds (format in assets/sounds/README.md).
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/audio/audio_clip.h"

namespace hd {

struct AudioRecipeError : std::runtime_error {
  using runtime_error::runtime_error;
};

// Renders a recipe. `where` names the recipe in messages; an error names where, the JSON path
// and what was expected, e.g. "sounds/bg.json: /tracks/1/notes/3/freq: expected a number".
// With `render` false the recipe is checked the same way and the clip has its full length in
// silent samples: enough for an output that nobody hears.
AudioClip SynthesizeClip(const nlohmann::json& recipe, const std::string& name,
                         const std::string& where, bool render = true);

}  // namespace hd
