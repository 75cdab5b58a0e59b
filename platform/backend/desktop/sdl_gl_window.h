#pragma once
// The desktop's window: an SDL window with an OpenGL ES 3.0 context whose entry points epoxy
// loads. Hidden (or on SDL's offscreen driver when there is no display) it is the context
// for screenshots and tests, which draw into an OffscreenTarget then.
#include <SDL.h>

#include <glm/glm.hpp>
#include <string>

#include "platform/window/gl_window.h"

namespace hd {

// False, with the reason, when SDL finds no screen to show a window on (no X server or
// Wayland compositor, so only its offscreen or dummy driver is left): a visible window
// would then run where nobody can see it.
bool HasDisplay(std::string* error);

class SdlGlWindow final : public GlWindow {
 public:
  SdlGlWindow() = default;
  ~SdlGlWindow() override;
  SdlGlWindow(const SdlGlWindow&) = delete;
  SdlGlWindow& operator=(const SdlGlWindow&) = delete;

  // visible=false gives a hidden window (or SDL's offscreen driver when there is no
  // display); draw into an offscreen target then.
  // `samples` asks for multisampled edges in a visible window (0: none).
  bool Open(const std::string& title, glm::ivec2 size, bool visible, std::string* error,
            int samples = 0);
  void Close();
  SDL_Window* window() const { return window_; }

  glm::ivec2 DrawableSize() const override;
  void SetVsync(bool on) override;
  void Swap() override;
  bool PumpEvents(UiInput& ui, bool& paused) override;
  void WaitForEvent(int timeout_ms) override;
  void KeepResponsive() override;

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool sdl_up_ = false;
};

}  // namespace hd
