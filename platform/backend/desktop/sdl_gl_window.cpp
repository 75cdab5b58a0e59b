#include "platform/backend/desktop/sdl_gl_window.h"

#include <epoxy/gl.h>

#include "platform/backend/sdl/sdl_common.h"

namespace hd {

SdlGlWindow::~SdlGlWindow() {
  Close();
}

namespace {

// A software rasteriser pays for every sample in full: smooth edges there would cost the
// frame rate, so such a driver gets plain buffers. Asked once, of a hidden probe window, so
// the real window is made only once and keeps its focus.
bool SoftwareRenderer() {
  static const bool software = [] {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe) return false;
    SDL_GLContext context = SDL_GL_CreateContext(probe);
    bool soft = false;
    if (context) {
      SDL_GL_MakeCurrent(probe, context);
      const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
      const std::string renderer = name ? name : "";
      for (const char* s : {"llvmpipe", "softpipe", "swrast"}) {
        soft = soft || renderer.find(s) != std::string::npos;
      }
      SDL_GL_MakeCurrent(probe, nullptr);
      SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(probe);
    return soft;
  }();
  return software;
}

}  // namespace

bool HasDisplay(std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("no display: cannot start SDL video: ") + SDL_GetError();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string name = driver ? driver : "";
  if (!name.empty() && name != "offscreen" && name != "dummy") return true;
  if (error)
    *error = "no display to show the game on (SDL video driver \"" + name +
             "\"); run it in a desktop session or under xvfb-run -a; --headless, --screenshot "
             "and --bench-frames need no display";
  return false;
}

bool SdlGlWindow::Open(const std::string& title, glm::ivec2 size, bool visible, std::string* error,
                       int samples) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("cannot start SDL video: ") + SDL_GetError();
    return false;
  }
  sdl_up_ = true;
  // One extra hold on the GL library for the whole process: SDL unloads it with the last GL
  // window otherwise, stranding the driver's allocations and reloading it for the next one.
  static const bool gl_held = SDL_GL_LoadLibrary(nullptr) == 0;
  (void)gl_held;
  RequestGlEsContext();
  const bool msaa = visible && samples > 0 && !SoftwareRenderer();
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, msaa ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, msaa ? samples : 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= visible ? (SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE) : SDL_WINDOW_HIDDEN;
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                             size.y, flags);
  if (!window_ && msaa) {
    // No multisampling on this display: plain buffers still work.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               size.x, size.y, flags);
  }
  if (!window_) {
    if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
    Close();
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    if (error) *error = std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError();
    Close();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  if (epoxy_gl_version() < 30) {
    if (error) *error = "the OpenGL ES context is older than 3.0";
    Close();
    return false;
  }
  return true;
}

void SdlGlWindow::Close() {
  if (context_) {
    SDL_GL_DeleteContext(context_);
    context_ = nullptr;
  }
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  // SDL video stays up for the process: shutting it down unloads the GL driver, which
  // strands the driver's own allocations, and the next window would load it all again.
  sdl_up_ = false;
}

glm::ivec2 SdlGlWindow::DrawableSize() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

void SdlGlWindow::SetVsync(bool on) {
  // Adaptive first, then plain; some drivers refuse one or the other.
  if (on) {
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  } else {
    SDL_GL_SetSwapInterval(0);
  }
}

void SdlGlWindow::Swap() {
  if (window_) SDL_GL_SwapWindow(window_);
}

void SdlGlWindow::WaitForEvent(int timeout_ms) {
  SDL_WaitEventTimeout(nullptr, timeout_ms);
}

void SdlGlWindow::KeepResponsive() {
  SDL_PumpEvents();
}

}  // namespace hd
