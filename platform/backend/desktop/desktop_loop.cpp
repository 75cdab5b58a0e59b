#include "platform/backend/desktop/desktop_loop.h"

#include <chrono>
#include <iostream>

#include <epoxy/gl.h>

#include "platform/backend/desktop/sdl_gl_window.h"
#include "platform/backend/headless/headless_loop.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/frame_capture.h"
#include "platform/render/renderer.h"
#include "platform/window/frame_loop.h"

namespace hd {

namespace {

double Seconds() {
  using clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

// The interface font of the engine's assets folder; an engine with in-memory assets only
// takes the default folder's.
std::string FontOf(Engine& engine) {
  const std::filesystem::path& root = engine.assets().root();
  return InterfaceFontIn(root.empty() ? AssetLibrary::DefaultRoot() : root).string();
}

}  // namespace

int RunWindowed(Engine& engine, const WindowOptions& options) {
  std::string error;
  if (!HasDisplay(&error)) {
    LogError(error);
    return 2;
  }
  SdlGlWindow window;
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (!window.Open(options.title, options.size, true, &error, options.multisample)) {
    LogError(error);
    return 1;
  }
  window.SetVsync(options.vsync);
  Renderer renderer;
  if (!renderer.Init(&error, FontOf(engine))) {
    LogError(error);
    return 1;
  }
  FrameLoop loop(
      engine,
      {.window = &window, .renderer = &renderer, .clock = Seconds, .script = options.script});
  while ((options.frames <= 0 || loop.frames() < options.frames) &&
         !(options.stop && *options.stop)) {
    const FrameStatus status = loop.Frame();
    if (status == FrameStatus::kQuit) break;
    if (status == FrameStatus::kScriptFailed) {
      LogError(loop.error());
      return 2;
    }
    if (status == FrameStatus::kEngineFailed) return 1;
  }
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  return 0;
}

bool RenderOffscreen(Engine& engine, int frames, glm::ivec2 size, std::vector<unsigned char>* rgba,
                     std::string* error, const InputScript* script) {
  SdlGlWindow window;
  OffscreenTarget target;
  Renderer renderer;
  if (!window.Open("Horn Dash", size, false, error) || !target.Make(size, error) ||
      !renderer.Init(error, FontOf(engine)))
    return false;
  FrameLoopParts parts{.renderer = &renderer, .target = &target, .size = size};
  if (script) parts.script = *script;
  FrameLoop loop(engine, std::move(parts));
  if (RunFrames(loop, std::max(frames, 1)) != FrameStatus::kRan) {
    if (error) *error = loop.error();
    return false;
  }
  if (rgba) *rgba = target.Read();
  return true;
}

bool RenderOffscreenScreenshot(Engine& engine, int frames, const std::filesystem::path& png,
                               std::string* error, const InputScript* script, glm::ivec2 size) {
  std::vector<unsigned char> rgba;
  return RenderOffscreen(engine, frames, size, &rgba, error, script) &&
         WritePng(png.string(), size, rgba, error);
}

int RunFrameBenchmark(Engine& engine, int frames, std::ostream& out, const WindowOptions& options) {
  const glm::ivec2 size = options.size;
  SdlGlWindow window;
  OffscreenTarget target;
  Renderer renderer;
  std::string error;
  // A real window when there is a display (the swap is part of the cost), else offscreen.
  bool windowed = window.Open(options.title, size, true, &error, options.multisample);
  if (!windowed &&
      (!window.Open(options.title, size, false, &error) || !target.Make(size, &error))) {
    LogError(error);
    return 1;
  }
  if (!renderer.Init(&error, FontOf(engine))) {
    LogError(error);
    return 1;
  }
  window.SetVsync(false);
  const glm::ivec2 draw_size = windowed ? window.DrawableSize() : size;
  // The frame's halves are timed apart, so the window's input is left alone.
  FrameLoop loop(
      engine, {.renderer = &renderer, .target = windowed ? nullptr : &target, .size = draw_size});
  auto finish = [&] {
    if (windowed) {
      window.Swap();
    } else {
      glFinish();
    }
    window.KeepResponsive();
  };
  auto bind = [&] {
    if (windowed) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else {
      target.Bind();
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
  for (int i = 0; i < frames; ++i) {
    const double a = Seconds();
    if (loop.Advance() != FrameStatus::kRan) return 1;
    const double b = Seconds();
    loop.Draw();
    submit_s += Seconds() - b;
    step_s += b - a;
    finish();
  }
  const double t1 = Seconds();
  for (int i = 0; i < frames; ++i) {
    bind();
    renderer.Clear(draw_size);
    finish();
  }
  const double t2 = Seconds();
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
