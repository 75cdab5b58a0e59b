#include "scenery/fogchange.h"

#include "game/vocab.h"
#include "platform/core/engine.h"
#include "platform/profile/profile_store.h"
#include "platform/render/render_settings.h"

namespace hd::scenery {

void Fogchange::OnFirstFrame() {
  ProfileStore& profile = engine().profile();
  const auto count = static_cast<std::int32_t>(_colors.size());
  if (profile.GetInt(game::key::LevelText) % 5 == 0) {
    profile.SetInt(game::key::FogColor, engine().random().Range(0, count));
  }
  const std::int32_t index = profile.GetInt(game::key::FogColor);
  // A position outside a shortened palette changes nothing.
  if (index < 0 || index >= count) return;
  const glm::vec4 color = _colors[static_cast<std::size_t>(index)];
  if (_camera) _camera->SetBackground(color);
  if (RenderSettings* rs = RenderSettings::Find(engine())) rs->SetFogColor(color);
  if (_mat) _mat->SetColor(color);
}

}  // namespace hd::scenery
