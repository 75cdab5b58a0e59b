#pragma once
// The desktop's haptics: rumble of the game controllers SDL has open.
#include "platform/services/haptics.h"

namespace hd {

// Rumbles the game controllers the input system has opened through SDL. Does nothing while
// SDL's game-controller subsystem is not initialised; never initialises any part of SDL.
class SdlControllerRumbler : public ControllerRumbler {
 public:
  int Rumble(int controller, const RumblePulse& pulse) override;
};

}  // namespace hd
