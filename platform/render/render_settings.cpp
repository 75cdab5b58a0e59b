/*
 * Finds the settings in force by walking the objects in order; a disabled component does not end
 * the search.
 */
#include "platform/render/render_settings.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace hd {

RenderSettings* RenderSettings::Find(const Engine& engine) {
  for (const auto& o : engine.objects()) {
    if (o->destroyPending() || !o->activeInHierarchy()) continue;
    if (auto* s = o->GetComponent<RenderSettings>(); s && s->enabled()) return s;
  }
  return nullptr;
}

}  // namespace hd
