// SDL's window, pointer, touch, key and controller events as the interface's input.
#include <SDL.h>

#include <algorithm>
#include <optional>

#include "platform/backend/desktop/sdl_gl_window.h"
#include "platform/backend/sdl/sdl_common.h"
#include "platform/ui/ui_input.h"

namespace hd {

namespace {
// Maps window coordinates (mouse) to drawable pixels, which differ on high-density screens.
glm::vec2 ToPixels(SDL_Window* w, int x, int y, glm::ivec2 drawable) {
  // Starting at 1 and clamping below keep the divisions defined when SDL leaves or gives a zero
  // size. With a window 540 wide and a drawable 1080 wide, x = 270 becomes 540.
  int ww = 1, wh = 1;
  SDL_GetWindowSize(w, &ww, &wh);
  return {
      static_cast<float>(x) * static_cast<float>(drawable.x) / static_cast<float>(std::max(ww, 1)),
      static_cast<float>(y) * static_cast<float>(drawable.y) / static_cast<float>(std::max(wh, 1))};
}

}  // namespace

// Drains the SDL queue into `ui`. A quit returns false at once and leaves later events queued.
// `paused` is written only by the window events below, so the caller's value carries over from
// call to call.
bool SdlGlWindow::PumpEvents(UiInput& ui, bool& paused) {
  SDL_Event ev;
  const glm::ivec2 drawable = DrawableSize();
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        return false;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_FOCUS_LOST:
          case SDL_WINDOWEVENT_HIDDEN:
            paused = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_SHOWN:
            paused = false;
            break;
          default:
            break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEMOTION: {
        // Motion and button events share the layout up to `which`, so this one read serves all
        // three types.
        if (ev.button.which == SDL_TOUCH_MOUSEID) break;  // the finger events carry it
        if (ev.type == SDL_MOUSEMOTION) {
          // Hovering without a press is dropped; only a drag reaches the interface.
          if (ui.pointerHeld())
            ui.PointerMove(ToPixels(window_, ev.motion.x, ev.motion.y, drawable));
          break;
        }
        if (ev.button.button != SDL_BUTTON_LEFT) break;
        const glm::vec2 p = ToPixels(window_, ev.button.x, ev.button.y, drawable);
        if (ev.type == SDL_MOUSEBUTTONDOWN) {
          ui.PointerDown(p);
        } else {
          ui.PointerUp(p);
        }
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        // SDL gives finger positions as fractions of the window, so they scale straight to
        // drawable pixels without ToPixels: 0.5 on a drawable 1080 wide is 540.
        const glm::vec2 p(ev.tfinger.x * static_cast<float>(drawable.x),
                          ev.tfinger.y * static_cast<float>(drawable.y));
        if (ev.type == SDL_FINGERDOWN) ui.PointerDown(p);
        if (ev.type == SDL_FINGERMOTION) ui.PointerMove(p);
        if (ev.type == SDL_FINGERUP) ui.PointerUp(p);
        break;
      }
      case SDL_KEYDOWN:
        // Key repeats are dropped, so holding a key gives one KeyDown until its KeyUp.
        if (auto k = UiKeyOf(ev.key.keysym.sym); k && !ev.key.repeat) ui.KeyDown(*k);
        break;
      case SDL_KEYUP:
        if (auto k = UiKeyOf(ev.key.keysym.sym)) ui.KeyUp(*k);
        break;
      case SDL_CONTROLLERDEVICEADDED:
        // In this event `which` is a device index, as the open call expects. SDL sends axis and
        // button events only for opened controllers, and SdlControllerRumbler skips those not
        // open.
        SDL_GameControllerOpen(ev.cdevice.which);
        break;
      case SDL_CONTROLLERAXISMOTION:
        // Axis values run from -32768 to 32767, so full right is exactly 1 and full left falls a
        // hair below -1.
        if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
          ui.SetStick(static_cast<float>(ev.caxis.value) / 32767.0f);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_A) ui.KeyDown(UiKey::Enter);
        if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_B) ui.KeyDown(UiKey::Escape);
        if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_LEFT) ui.KeyDown(UiKey::Left);
        if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT) ui.KeyDown(UiKey::Right);
        break;
      case SDL_CONTROLLERBUTTONUP:
        if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_LEFT) ui.KeyUp(UiKey::Left);
        if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT) ui.KeyUp(UiKey::Right);
        break;
      default:
        break;
    }
  }
  return true;
}

}  // namespace hd
