#include "platform/backend/web/web_runner.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_input.h"

namespace hd {

namespace {

std::optional<UiKey> KeyOf(SDL_Keycode k) {
  switch (k) {
    case SDLK_LEFT:
    case SDLK_a:
      return UiKey::Left;
    case SDLK_RIGHT:
    case SDLK_d:
      return UiKey::Right;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
      return UiKey::Enter;
    case SDLK_ESCAPE:
      return UiKey::Escape;
    default:
      return std::nullopt;
  }
}

// The browser keeps a page's audio suspended until the player's first gesture; it is resumed
// after each press (the gesture has happened by then) and rests while the page is hidden.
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

// Everything a frame needs between two animation frames; lives as long as the page.
struct WebRunner {
  Engine& engine;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  Renderer renderer;
  UiInput ui;
  double last = 0.0;
  bool hidden = false;

  explicit WebRunner(Engine& e) : engine(e), ui(e) {}

  glm::ivec2 Drawable() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {w, h};
  }

  // The canvas's page size is the page's to decide (it fills the viewport); the window
  // follows it, and SDL sizes the drawing buffer at the device pixel ratio.
  void FollowCanvas() {
    double css_w = 0, css_h = 0;
    if (emscripten_get_element_css_size("#canvas", &css_w, &css_h) != EMSCRIPTEN_RESULT_SUCCESS)
      return;
    const int w = std::max(1, static_cast<int>(std::lround(css_w)));
    const int h = std::max(1, static_cast<int>(std::lround(css_h)));
    int cur_w = 0, cur_h = 0;
    SDL_GetWindowSize(window, &cur_w, &cur_h);
    if (w != cur_w || h != cur_h) SDL_SetWindowSize(window, w, h);
  }

  glm::vec2 MouseToPixels(int x, int y, glm::ivec2 drawable) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    return {static_cast<float>(x) * static_cast<float>(drawable.x) / static_cast<float>(ww),
            static_cast<float>(y) * static_cast<float>(drawable.y) / static_cast<float>(wh)};
  }

  void PumpEvents() {
    const glm::ivec2 drawable = Drawable();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      if (ev.type == SDL_MOUSEBUTTONUP || ev.type == SDL_FINGERUP || ev.type == SDL_KEYUP)
        SetAudioRunning(true);  // a gesture has happened
      switch (ev.type) {
        case SDL_WINDOWEVENT:
          if (ev.window.event == SDL_WINDOWEVENT_HIDDEN) {
            hidden = true;
            SetAudioRunning(false);
          }
          if (ev.window.event == SDL_WINDOWEVENT_SHOWN) {
            hidden = false;
            SetAudioRunning(true);
          }
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION: {
          if (ev.button.which == SDL_TOUCH_MOUSEID) break;  // the finger events carry it
          if (ev.type == SDL_MOUSEMOTION) {
            if (ui.pointerHeld()) ui.PointerMove(MouseToPixels(ev.motion.x, ev.motion.y, drawable));
            break;
          }
          if (ev.button.button != SDL_BUTTON_LEFT) break;
          const glm::vec2 p = MouseToPixels(ev.button.x, ev.button.y, drawable);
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
          const glm::vec2 p(ev.tfinger.x * static_cast<float>(drawable.x),
                            ev.tfinger.y * static_cast<float>(drawable.y));
          if (ev.type == SDL_FINGERDOWN) ui.PointerDown(p);
          if (ev.type == SDL_FINGERMOTION) ui.PointerMove(p);
          if (ev.type == SDL_FINGERUP) ui.PointerUp(p);
          break;
        }
        case SDL_KEYDOWN:
          if (auto k = KeyOf(ev.key.keysym.sym); k && !ev.key.repeat) ui.KeyDown(*k);
          break;
        case SDL_KEYUP:
          if (auto k = KeyOf(ev.key.keysym.sym)) ui.KeyUp(*k);
          break;
        default:
          break;
      }
    }
  }

  void Frame() {
    FollowCanvas();
    PumpEvents();
    const double now = emscripten_get_now() / 1000.0;
    if (hidden) {
      last = now;  // a hidden page's time does not count as game time
      return;
    }
    const double dt = now - last;
    last = now;
    const glm::ivec2 size = Drawable();
    ui.SetScreen(glm::vec2(size));
    ui.Update(static_cast<float>(dt));
    engine.Step(dt);
    if (engine.failed()) {
      LogError("stopped: " + engine.failure());
      emscripten_cancel_main_loop();
      return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    renderer.Render(engine, size, engine.deltaTime());
    // No swap: the browser shows the canvas when the callback returns.
  }
};

void RunFrame(void* runner) {
  static_cast<WebRunner*>(runner)->Frame();
}

}  // namespace

bool StartWebFrames(Engine& engine, const std::string& font_path, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("cannot start SDL video: ") + SDL_GetError();
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

  // Made once for the page and never freed: the browser calls its frame until the page goes.
  auto runner = std::make_unique<WebRunner>(engine);
  double css_w = 390, css_h = 844;
  emscripten_get_element_css_size("#canvas", &css_w, &css_h);
  runner->window =
      SDL_CreateWindow("Horn Dash", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                       std::max(1, static_cast<int>(std::lround(css_w))),
                       std::max(1, static_cast<int>(std::lround(css_h))),
                       SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
  if (!runner->window) {
    if (error) *error = std::string("cannot open the canvas: ") + SDL_GetError();
    return false;
  }
  runner->context = SDL_GL_CreateContext(runner->window);
  if (!runner->context) {
    if (error) *error = std::string("this browser offers no WebGL2: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(runner->window, runner->context);
  if (!runner->renderer.Init(error, font_path)) return false;
  ShowAudioStates();
  runner->last = emscripten_get_now() / 1000.0;
  emscripten_set_main_loop_arg(&RunFrame, runner.release(), 0, false);
  return true;
}

}  // namespace hd
