#include "platform/backend/desktop/sdl_rumble.h"

#include <SDL.h>

namespace hd {

int SdlControllerRumbler::Rumble(int controller, const RumblePulse& pulse) {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return 0;
  int rumbled = 0;
  const int devices = SDL_NumJoysticks();
  for (int i = 0; i < devices; ++i) {
    if (controller >= 0 && i != controller) continue;
    if (!SDL_IsGameController(i)) continue;
    // Only controllers someone has opened: opening one here would take it from the input.
    SDL_GameController* pad = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
    if (pad == nullptr) continue;
    if (SDL_GameControllerRumble(pad, pulse.low_frequency, pulse.high_frequency,
                                 pulse.duration_ms) == 0) {
      ++rumbled;
    }
  }
  return rumbled;
}

}  // namespace hd
