#include "platform/backend/web/web_gl_window.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/ui/ui_input.h"
#include "platform/backend/sdl/sdl_common.h"

namespace hd {

namespace {

glm::dvec2 CanvasCssSize() {
  double w = 390, h = 844;
  emscripten_get_element_css_size("#canvas", &w, &h);
  return {std::max(1.0, w), std::max(1.0, h)};
}

// The drawing buffer's size for the canvas's page size: device pixels, at most twice the page
// pixels and at most kPixelBudget in all. A phone's 3x screen would otherwise shade 2.25 times
// the pixels of 2x for a difference hardly seen at arm's length, and the frame rate is what a
// runner needs; the budget keeps big desktop screens at the cost of a phone's.
constexpr double kMaxPixelRatio = 2.0;
constexpr double kPixelBudget = 2560.0 * 1440.0;

glm::ivec2 DrawingSize(glm::dvec2 css) {
  double ratio = std::min(kMaxPixelRatio, std::max(1.0, emscripten_get_device_pixel_ratio()));
  const double area = css.x * css.y * ratio * ratio;
  if (area > kPixelBudget) ratio *= std::sqrt(kPixelBudget / area);
  return {std::max(1, static_cast<int>(std::lround(css.x * ratio))),
          std::max(1, static_cast<int>(std::lround(css.y * ratio)))};
}

// The browser keeps a page's audio suspended until the player's first gesture (emscripten's
// own resume listens for touchstart, which does not count as one on phones): it is resumed
// after each press, the gesture having happened by then, and rests while the page is hidden.
void SetAudioRunning(bool running) {
  // (Two blocks rather than an argument: -Wpedantic flags EM_ASM's $0.)
  // clang-format off
  if (running) {
    EM_ASM({
      if (typeof AL === 'undefined' || !AL.contexts) return;
      for (var id in AL.contexts) {
        var audio = AL.contexts[id] && AL.contexts[id].audioCtx;
        if (audio && audio.state === 'suspended') audio.resume();
      }
    });
  } else {
    EM_ASM({
      if (typeof AL === 'undefined' || !AL.contexts) return;
      for (var id in AL.contexts) {
        var audio = AL.contexts[id] && AL.contexts[id].audioCtx;
        if (audio && audio.state === 'running') audio.suspend();
      }
    });
  }
  // clang-format on
}

// Lets the page (and its tests) see the audio's state: Module.audioStates() lists each
// context's state, "running" once sound can play.
void ShowAudioStates() {
  // clang-format off
  EM_ASM({
    Module['audioStates'] = function() {
      var states = [];
      if (typeof AL !== 'undefined' && AL.contexts)
        for (var id in AL.contexts)
          if (AL.contexts[id] && AL.contexts[id].audioCtx) states.push(AL.contexts[id].audioCtx.state);
      return states;
    };
  });
  // clang-format on
}

}  // namespace

WebGlWindow::~WebGlWindow() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
}

bool WebGlWindow::Open(std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("cannot start SDL video: ") + SDL_GetError();
    return false;
  }
  RequestGlEsContext();
  // The window's size is the drawing buffer's (no SDL high-DPI scaling, which would take
  // the full device pixel ratio); the page's style keeps the canvas on the viewport.
  const glm::ivec2 size = DrawingSize(CanvasCssSize());
  window_ = SDL_CreateWindow("Horn Dash", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, size.x,
                             size.y, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  if (!window_) {
    if (error) *error = std::string("cannot open the canvas: ") + SDL_GetError();
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    if (error) *error = std::string("this browser offers no WebGL2: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  ShowAudioStates();
  return true;
}

glm::ivec2 WebGlWindow::DrawableSize() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

void WebGlWindow::FollowCanvas() {
  // Resizes and orientation changes arrive as a new page size (and maybe pixel ratio).
  const glm::ivec2 size = DrawingSize(CanvasCssSize());
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (size.x != w || size.y != h) SDL_SetWindowSize(window_, size.x, size.y);
}

bool WebGlWindow::PumpEvents(UiInput& ui, bool& paused) {
  FollowCanvas();
  const glm::ivec2 drawable = DrawableSize();
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  auto mouse = [&](int x, int y) {
    return glm::vec2(
        static_cast<float>(x) * static_cast<float>(drawable.x) / static_cast<float>(ww),
        static_cast<float>(y) * static_cast<float>(drawable.y) / static_cast<float>(wh));
  };
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    if (ev.type == SDL_MOUSEBUTTONUP || ev.type == SDL_FINGERUP || ev.type == SDL_KEYUP)
      SetAudioRunning(true);  // a gesture has happened
    switch (ev.type) {
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_HIDDEN) {
          paused = true;
          SetAudioRunning(false);
        }
        if (ev.window.event == SDL_WINDOWEVENT_SHOWN) {
          paused = false;
          SetAudioRunning(true);
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEMOTION:
        if (ev.button.which == SDL_TOUCH_MOUSEID) break;  // the finger events carry it
        if (ev.type == SDL_MOUSEMOTION) {
          if (ui.pointerHeld()) ui.PointerMove(mouse(ev.motion.x, ev.motion.y));
        } else if (ev.button.button == SDL_BUTTON_LEFT) {
          if (ev.type == SDL_MOUSEBUTTONDOWN) {
            ui.PointerDown(mouse(ev.button.x, ev.button.y));
          } else {
            ui.PointerUp(mouse(ev.button.x, ev.button.y));
          }
        }
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION:
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        ApplyFingerOrKey(ev, drawable, ui);
        break;
      default:
        break;
    }
  }
  return true;  // a page is never closed from inside
}

}  // namespace hd
