/*
 * Hands a pulse's length to the browser's vibration call, turning a refusal or an exception into
 * 0.
 */
#include "platform/backend/web/web_haptics.h"

#include <emscripten.h>

namespace {

// clang-format off
EM_JS(int, hd_web_vibrate, (int ms), {
  if (typeof navigator === "undefined" || typeof navigator.vibrate !== "function") return 0;
  try {
    return navigator.vibrate(ms) ? 1 : 0;
  } catch (e) {
    return 0;
  }
});
// clang-format on

}  // namespace

namespace hd {

int WebVibrator::Rumble(int, const RumblePulse& pulse) {
  // vibrate(0) would cancel a vibration already running.
  if (pulse.duration_ms == 0) return 0;
  return hd_web_vibrate(static_cast<int>(pulse.duration_ms));
}

}  // namespace hd
