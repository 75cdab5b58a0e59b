#pragma once
// Browser build: haptics as a plain vibration of the phone (navigator.vibrate). Browsers have
// no pattern for an impact's motors, so a pulse is its length only.
#include "platform/services/haptics.h"

namespace hd {

class WebVibrator final : public ControllerRumbler {
 public:
  // Vibrates for the pulse's length; 1 when the browser took it, 0 where it cannot vibrate
  // (desktops, iOS). The controller index is moot: a page has the phone's one motor.
  int Rumble(int controller, const RumblePulse& pulse) override;
};

}  // namespace hd
