/*
 * Schedules the owning object's delayed destruction once, on its first frame.
 */
#include "game/destroy_particle.h"

#include "platform/core/engine.h"

namespace hd::game {

void Destroy_particle::OnFirstFrame() {
  engine().Destroy(&gameObject(), kLifetime);
}

}  // namespace hd::game
