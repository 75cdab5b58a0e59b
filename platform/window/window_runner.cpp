/*
 * Drives the engine in three ways: a played window, a hidden surface whose last frame is read
 * back, and a timed run that reports what a frame costs. Each opens a GlSurface first and only
 * then initialises the Renderer, then repeats step, bind and render. In the window, events and
 * script inputs reach the engine through UiInput before the step, and wall time gives the frame's
 * length; the other two call Step without passing one.
 */
#include "platform/window/window_runner.h"

#include <chrono>
#include <iostream>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_input.h"
#include "platform/window/gl_surface.h"

namespace hd {

namespace {
// Several keys share one action, so the arrows and A/D act alike. Any other key gives nullopt,
// which PumpEvents ignores.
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
    case SDLK_AC_BACK:
      return UiKey::Escape;
    default:
      return std::nullopt;
  }
}

// Maps window coordinates (mouse) to drawable pixels, which differ on high-density screens.
glm::vec2 ToPixels(SDL_Window* w, int x, int y, glm::ivec2 drawable) {
  // With a window 800 wide and a drawable 1600 wide, x = 100 becomes 100 * 1600 / 800 = 200. The
  // floor of 1 below keeps a window of zero size from dividing by zero.
  int ww = 1, wh = 1;
  SDL_GetWindowSize(w, &ww, &wh);
  return {
      static_cast<float>(x) * static_cast<float>(drawable.x) / static_cast<float>(std::max(ww, 1)),
      static_cast<float>(y) * static_cast<float>(drawable.y) / static_cast<float>(std::max(wh, 1))};
}

// One pass over the pending events; returns false on quit.
bool PumpEvents(GlSurface& surface, UiInput& ui, bool& paused) {
  // `paused` is written only by the window events below, so it keeps its value through a pass that
  // has none. A quit returns at once and leaves the rest of the queue unread.
  SDL_Event ev;
  const glm::ivec2 drawable = surface.DrawableSize();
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
        // SDL also reports touches as mouse events; without this check one tap would press twice.
        // Button and motion events hold `which` at the same place, so one test serves both.
        if (ev.button.which == SDL_TOUCH_MOUSEID) break;  // the finger events carry it
        if (ev.type == SDL_MOUSEMOTION) {
          // Movement matters only during a drag; plain hovering is dropped.
          if (ui.pointerHeld())
            ui.PointerMove(ToPixels(surface.window(), ev.motion.x, ev.motion.y, drawable));
          break;
        }
        if (ev.button.button != SDL_BUTTON_LEFT) break;
        const glm::vec2 p = ToPixels(surface.window(), ev.button.x, ev.button.y, drawable);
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
        // SDL gives finger positions as fractions of the window, so 0.5 on a drawable 1600 wide is
        // pixel 800 and ToPixels is not needed.
        const glm::vec2 p(ev.tfinger.x * static_cast<float>(drawable.x),
                          ev.tfinger.y * static_cast<float>(drawable.y));
        if (ev.type == SDL_FINGERDOWN) ui.PointerDown(p);
        if (ev.type == SDL_FINGERMOTION) ui.PointerMove(p);
        if (ev.type == SDL_FINGERUP) ui.PointerUp(p);
        break;
      }
      case SDL_KEYDOWN:
        // A held key makes SDL send repeated key-downs; only the first counts as a press.
        if (auto k = KeyOf(ev.key.keysym.sym); k && !ev.key.repeat) ui.KeyDown(*k);
        break;
      case SDL_KEYUP:
        if (auto k = KeyOf(ev.key.keysym.sym)) ui.KeyUp(*k);
        break;
      case SDL_CONTROLLERDEVICEADDED:
        // SDL delivers a controller's axis and button events only once it has been opened.
        SDL_GameControllerOpen(ev.cdevice.which);
        break;
      case SDL_CONTROLLERAXISMOTION:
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

// A steady clock does not jump when the system time is changed, so differences never go negative.
// The origin is arbitrary.
double Seconds() {
  using clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}
}  // namespace

// Returns 0 when the player quits or the requested frames have run, 1 when start-up or the engine
// fails, and 2 when a script input cannot be applied.
int RunWindowed(Engine& engine, const WindowOptions& options) {
  // Declared before the renderer, so it is destroyed after it and the GL context outlasts the
  // renderer.
  GlSurface surface;
  std::string error;
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (!surface.Open(options.title, options.size, true, &error, options.multisample)) {
    LogError(error);
    return 1;
  }
  surface.SetVsync(options.vsync);
  Renderer renderer;
  if (!renderer.Init(&error)) {
    LogError(error);
    return 1;
  }
  UiInput ui(engine);
  std::optional<InputScriptPlayer> player;
  if (options.script) player.emplace(*options.script);
  bool paused = false;
  double last = Seconds();
  // Zero or fewer frames means no limit. The count rises only after a swap, so paused turns do not
  // use it up.
  for (int frame = 0; options.frames <= 0 || frame < options.frames;) {
    if (!PumpEvents(surface, ui, paused)) break;
    if (paused) {
      // A null event pointer leaves the event in the queue for the next PumpEvents, which is how
      // the return of focus gets noticed.
      SDL_WaitEventTimeout(nullptr, 100);
      last = Seconds();  // the pause does not count as game time
      continue;
    }
    const glm::ivec2 size = surface.DrawableSize();
    ui.SetScreen(glm::vec2(size));
    const double now = Seconds();
    const double dt = now - last;
    last = now;
    // Script inputs come after the player's own and before the step, so both act on this same
    // frame.
    if (player) {
      player->ApplyDue(engine, ui);
      if (player->failed()) {
        LogError(player->error());
        return 2;
      }
    }
    ui.Update(static_cast<float>(dt));
    engine.Step(dt);
    if (engine.failed()) return 1;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    renderer.Render(engine, size, engine.deltaTime());
    surface.Swap();
    ++frame;
  }
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  return 0;
}

bool RenderOffscreen(Engine& engine, int frames, glm::ivec2 size, std::vector<unsigned char>* rgba,
                     std::string* error, const InputScript* script) {
  GlSurface surface;
  Renderer renderer;
  // The order matters: MakeTarget issues GL calls and needs the context that Open makes current.
  // The first failure skips the rest.
  if (!surface.Open("Horn Dash", size, false, error) || !surface.MakeTarget(size, error) ||
      !renderer.Init(error))
    return false;
  UiInput ui(engine);
  ui.SetScreen(glm::vec2(size));
  std::optional<InputScriptPlayer> player;
  if (script) player.emplace(*script);
  // At least one frame runs even for a count of 0, so the target has been drawn before it is read.
  // Each frame is drawn over the last, and only the final one is returned.
  for (int i = 0; i < std::max(frames, 1); ++i) {
    if (player) {
      player->ApplyDue(engine, ui);
      if (player->failed()) {
        if (error) *error = player->error();
        return false;
      }
    }
    engine.Step();
    if (engine.failed()) {
      if (error) *error = engine.failure();
      return false;
    }
    surface.BindTarget();
    renderer.Render(engine, size, engine.deltaTime());
  }
  if (rgba) *rgba = surface.ReadTarget();
  return true;
}

// The file is written only if the rendering succeeded, so a failed run leaves an existing image
// alone.
bool RenderOffscreenScreenshot(Engine& engine, int frames, const std::filesystem::path& png,
                               std::string* error, const InputScript* script, glm::ivec2 size) {
  std::vector<unsigned char> rgba;
  return RenderOffscreen(engine, frames, size, &rgba, error, script) &&
         WritePng(png.string(), size, rgba, error);
}

int RunFrameBenchmark(Engine& engine, int frames, std::ostream& out, const WindowOptions& options) {
  const glm::ivec2 size = options.size;
  GlSurface surface;
  Renderer renderer;
  std::string error;
  // A real window when there is a display (the swap is part of the cost), else offscreen.
  bool windowed = surface.Open(options.title, size, true, &error, options.multisample);
  if (!windowed &&
      (!surface.Open(options.title, size, false, &error) || !surface.MakeTarget(size, &error))) {
    LogError(error);
    return 1;
  }
  if (!renderer.Init(&error)) {
    LogError(error);
    return 1;
  }
  // With vsync on, the swap would wait for the display and the times would show its refresh rate
  // instead of the work.
  surface.SetVsync(false);
  const glm::ivec2 draw_size = windowed ? surface.DrawableSize() : size;
  // Ends a frame so that the driver's work is counted: the swap in a window, glFinish offscreen,
  // where nothing is presented.
  auto finish = [&] {
    if (windowed) {
      surface.Swap();
    } else {
      glFinish();
    }
    SDL_PumpEvents();
  };
  auto bind = [&] {
    if (windowed) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else {
      surface.BindTarget();
    }
  };
  frames = std::max(frames, 1);
  // A few frames to warm caches and let the driver settle.
  for (int i = 0; i < 5; ++i) {
    bind();
    renderer.Clear(draw_size);
    finish();
  }
  // Where a game frame goes: game logic, handing the draws to the driver, and waiting for
  // the driver to finish them (a software rasteriser does most of its work there).
  double step_s = 0.0, submit_s = 0.0;
  const double t0 = Seconds();
  // Logic is timed from a to b and submission from b on; finish() lies outside both, so its share
  // is what remains of the total.
  for (int i = 0; i < frames; ++i) {
    const double a = Seconds();
    engine.Step();
    if (engine.failed()) return 1;
    const double b = Seconds();
    bind();
    renderer.Render(engine, draw_size, engine.deltaTime());
    submit_s += Seconds() - b;
    step_s += b - a;
    finish();
  }
  const double t1 = Seconds();
  // The same number of frames with only a clear gives the baseline for the ratio.
  for (int i = 0; i < frames; ++i) {
    bind();
    renderer.Clear(draw_size);
    finish();
  }
  const double t2 = Seconds();
  // For example, 100 frames in 1 s are 10 ms each; with step_s = 0.2 and submit_s = 0.3 the report
  // shows 2 ms, 3 ms and a remaining 5 ms.
  const double game_ms = (t1 - t0) * 1000.0 / frames;
  const double clear_ms = (t2 - t1) * 1000.0 / frames;
  out << "frames: " << frames << (windowed ? " in a window" : " offscreen") << ", " << draw_size.x
      << "x" << draw_size.y << ", multisample " << options.multisample << "\n"
      << "game scene: " << game_ms << " ms/frame\n"
      << "  game logic: " << step_s * 1000.0 / frames
      << " ms, draw submission: " << submit_s * 1000.0 / frames
      << " ms, finish and swap: " << game_ms - (step_s + submit_s) * 1000.0 / frames << " ms\n"
      << "clear only: " << clear_ms << " ms/frame\n"
      << "ratio: " << (clear_ms > 0.0 ? game_ms / clear_ms : 0.0) << "\n";
  return 0;
}

}  // namespace hd
