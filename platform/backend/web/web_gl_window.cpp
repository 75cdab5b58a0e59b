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

glm::ivec2 CanvasCssSize() {
  double w = 390, h = 844;
  emscripten_get_element_css_size("#canvas", &w, &h);
  return {std::max(1, static_cast<int>(std::lround(w))),
          std::max(1, static_cast<int>(std::lround(h)))};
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
  const glm::ivec2 css = CanvasCssSize();
  window_ =
      SDL_CreateWindow("Horn Dash", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, css.x, css.y,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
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
  const glm::ivec2 css = CanvasCssSize();
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (css.x != w || css.y != h) SDL_SetWindowSize(window_, css.x, css.y);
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
      case SDL_FINGERMOTION: {
        const glm::vec2 p(ev.tfinger.x * static_cast<float>(drawable.x),
                          ev.tfinger.y * static_cast<float>(drawable.y));
        if (ev.type == SDL_FINGERDOWN) ui.PointerDown(p);
        if (ev.type == SDL_FINGERMOTION) ui.PointerMove(p);
        if (ev.type == SDL_FINGERUP) ui.PointerUp(p);
        break;
      }
      case SDL_KEYDOWN:
        if (auto k = UiKeyOf(ev.key.keysym.sym); k && !ev.key.repeat) ui.KeyDown(*k);
        break;
      case SDL_KEYUP:
        if (auto k = UiKeyOf(ev.key.keysym.sym)) ui.KeyUp(*k);
        break;
      default:
        break;
    }
  }
  return true;  // a page is never closed from inside
}

}  // namespace hd
