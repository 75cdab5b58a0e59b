#include "platform/services/haptics.h"

namespace hd {

RumblePulse PulseFor(HapticType type) {
  switch (type) {
    case HapticType::kSoftImpact:
      // Mostly the heavy motor, short: a dull thud rather than a buzz.
      return {0x6000, 0x1800, 60};
  }
  return {};
}

void ControllerHaptics::Play(const HapticRequest& request) {
  ++requests_;
  if (request.type == HapticType::kSoftImpact) ++soft_impacts_;
  // Desktops have no plain vibration motor, so vibrate_fallback has nothing to fall back to.
  if (rumbler_ && request.controller_rumble) {
    rumbles_ += rumbler_->Rumble(request.controller, PulseFor(request.type));
  }
}

}  // namespace hd
