#pragma once
// What the frame needs from a window: a current OpenGL ES 3.0 context (its entry points come
// through platform/render/gl.h), the drawable's size, presenting a frame, and the player's
// input. Each backend opens its own (an SDL window on the desktop, a canvas in a browser);
// portable code sees only this.
#include <glm/glm.hpp>

namespace hd {

class UiInput;

class GlWindow {
 public:
  virtual ~GlWindow() = default;

  // Pixels of the default framebuffer (more than the window's size on dense screens).
  virtual glm::ivec2 DrawableSize() const = 0;
  virtual void SetVsync(bool on) = 0;
  // Shows the frame drawn into the default framebuffer.
  virtual void Swap() = 0;
  // Hands the pending pointer, key and controller input to `ui`. `paused` becomes true
  // while the window is minimised, hidden or out of focus, false when it is back. Returns
  // false when the player closed the window.
  virtual bool PumpEvents(UiInput& ui, bool& paused) = 0;
  // Sleeps until an event comes or `timeout_ms` passes (while paused).
  virtual void WaitForEvent(int timeout_ms) = 0;
  // Keeps the window responsive without taking its events (loops that ignore input).
  virtual void KeepResponsive() = 0;
};

}  // namespace hd
