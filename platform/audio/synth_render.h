#pragma once
// Turns parsed notes into samples.
#include <cstddef>
#include <vector>

#include "platform/audio/recipe_model.h"

namespace hd::synth {

// Mixes every note, wraps or trims to the recipe's length and normalises to its peak.
std::vector<float> Render(const Recipe& recipe);

// How many samples Render gives, without rendering.
std::size_t FrameCount(const Recipe& recipe);

}  // namespace hd::synth
