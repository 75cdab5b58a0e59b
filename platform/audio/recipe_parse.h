#pragma once
// Reads a recipe's JSON into notes; every mistake is an AudioRecipeError naming where and the
// JSON path.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/audio/recipe_model.h"

namespace hd::synth {

// Limits that keep a recipe's rendering quick and its memory small.
inline constexpr double kMaxClipSeconds = 60.0;
inline constexpr double kMaxNoteSeconds = 60.0;
inline constexpr double kMaxTotalNoteSeconds = 600.0;
inline constexpr int kMaxNotes = 20000;

Recipe ParseRecipe(const nlohmann::json& json, const std::string& where);

}  // namespace hd::synth
