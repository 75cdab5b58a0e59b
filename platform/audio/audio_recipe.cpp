/*
 * Parses the recipe in both modes, then fills the clip with rendered samples or with as many zeros
 * as the recipe has frames, which keeps Duration() meaningful.
 */
#include "platform/audio/audio_recipe.h"

#include "platform/audio/recipe_parse.h"
#include "platform/audio/synth_render.h"

namespace hd {

AudioClip SynthesizeClip(const nlohmann::json& recipe, const std::string& name,
                         const std::string& where, bool render) {
  const synth::Recipe parsed = synth::ParseRecipe(recipe, where);
  AudioClip clip;
  clip.name = name;
  clip.sample_rate = parsed.sample_rate;
  if (render) {
    clip.samples = synth::Render(parsed);
  } else {
    clip.samples.assign(synth::FrameCount(parsed), 0.0f);
  }
  return clip;
}

}  // namespace hd
