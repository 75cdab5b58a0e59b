#pragma once
// Browser build: the page's canvas as the frame's window, with a WebGL2 (OpenGL ES 3.0)
// context. The canvas's page size is the page's to decide (it fills the viewport); the
// drawing buffer follows it at the device pixel ratio, capped (see DrawingSize).
#include <SDL.h>

#include <string>

#include "platform/window/gl_window.h"

namespace hd {

class WebGlWindow final : public GlWindow {
 public:
  WebGlWindow() = default;
  ~WebGlWindow() override;
  WebGlWindow(const WebGlWindow&) = delete;
  WebGlWindow& operator=(const WebGlWindow&) = delete;

  // Opens the context on the page's #canvas; false with a message without WebGL2.
  bool Open(std::string* error);

  glm::ivec2 DrawableSize() const override;
  void SetVsync(bool) override {}  // animation frames follow the display
  void Swap() override {}          // the browser shows the canvas after each frame callback
  // Also follows the canvas's size, resumes the page's audio after a gesture and rests it
  // while the page is hidden (which pauses the game).
  bool PumpEvents(UiInput& ui, bool& paused) override;
  void WaitForEvent(int) override {}  // the browser waits between animation frames
  void KeepResponsive() override {}

 private:
  void FollowCanvas();

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

}  // namespace hd
