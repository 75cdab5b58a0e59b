#pragma once
// The game's clips, rendered from the recipes <dir>/<name>.json on first use and kept.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace hd {

class ClipLibrary {
 public:
  explicit ClipLibrary(std::filesystem::path dir);

  // The clip, or null after logging an error when the recipe is missing or bad (logged once).
  std::shared_ptr<const AudioClip> Get(const std::string& name);

  // Renders every recipe in the folder; throws AudioRecipeError on the first bad one.
  void LoadAll();
  // The first recipe file in the folder that is not a regular file of a sane size, as
  // "FILE: REASON"; empty when all are fine. Cheap: nothing is synthesised.
  std::string CheckFiles() const;

  // The names of the recipes in the folder, sorted.
  std::vector<std::string> Names() const;

  // Off: clips keep their length but are not synthesised (for a silent output; recipes are
  // checked all the same). On by default.
  void SetRenderSamples(bool on) { render_samples_ = on; }

 private:
  std::shared_ptr<const AudioClip> Load(const std::string& name) const;

  std::filesystem::path dir_;
  std::map<std::string, std::shared_ptr<const AudioClip>> clips_;  // null: failed before
  bool render_samples_ = true;
};

}  // namespace hd
