/*
 * Picks one palette entry through the profile and applies it to whichever of its targets exist.
 */
#include "scenery/fogchange.h"

#include "platform/core/engine.h"
#include "platform/profile/profile_store.h"
#include "platform/render/render_settings.h"

namespace hd::scenery {

namespace {
constexpr std::int32_t kRedrawEvery = 5;  // level numbers between palette draws
}  // namespace

void Fogchange::OnFirstFrame() {
  ProfileStore& profile = engine().profile();
  const auto count = static_cast<std::int32_t>(_colors.size());
  // Level 10 draws anew (10 % 5 = 0); level 12 reuses the stored entry.
  if (profile.GetInt(levelKey) % kRedrawEvery == 0) {
    profile.SetInt(paletteKey, engine().random().Range(0, count));
  }
  // Read back from the profile, so new and kept entries pass the same check; an empty palette
  // always stops there.
  const std::int32_t index = profile.GetInt(paletteKey);
  // A position outside a shortened palette changes nothing.
  if (index < 0 || index >= count) return;
  const glm::vec4 color = _colors[static_cast<std::size_t>(index)];
  if (_camera) _camera->SetBackground(color);
  if (RenderSettings* rs = RenderSettings::Find(engine())) rs->SetFogColor(color);
  if (_mat) _mat->SetColor(color);
}

}  // namespace hd::scenery
