#include "platform/backend/desktop/desktop_loop.h"

#include <algorithm>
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
  renderer.SetRenderScale(options.render_scale);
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
                     std::string* error, const InputScript* script, const RenderScale& scale) {
  SdlGlWindow window;
  OffscreenTarget target;
  Renderer renderer;
  if (!window.Open("Horn Dash", size, false, error) || !target.Make(size, error) ||
      !renderer.Init(error, FontOf(engine)))
    return false;
  renderer.SetRenderScale(scale);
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
                               std::string* error, const InputScript* script, glm::ivec2 size,
                               const RenderScale& scale) {
  std::vector<unsigned char> rgba;
  return RenderOffscreen(engine, frames, size, &rgba, error, script, scale) &&
         WritePng(png.string(), size, rgba, error);
}

namespace {

// The median and the outermost values of a run's per-block figures.
struct Spread {
  double median = 0.0, low = 0.0, high = 0.0;
};

Spread SpreadOf(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  const double median = n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
  return {median, v.front(), v.back()};
}

}  // namespace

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
  renderer.SetRenderScale(options.render_scale);
  window.SetVsync(false);
  const glm::ivec2 draw_size = windowed ? window.DrawableSize() : size;
  // The frame's halves are timed apart, so the window's input is left alone.
  FrameLoop loop(engine, {.renderer = &renderer,
                          .target = windowed ? nullptr : &target,
                          .size = draw_size,
                          .script = options.script});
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
  // What the framebuffer really has: a driver may grant fewer samples than asked for.
  bind();
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLES, &samples);
  frames = std::max(frames, 1);
  // A few frames to warm caches and let the driver settle, and game frames for the
  // automatic render scale to find its level.
  for (int i = 0; i < 5; ++i) {
    bind();
    renderer.Clear(draw_size);
    finish();
  }
  const int warm_game = options.render_scale.automatic ? 4 * AutoRenderScale::kWindow : 0;
  auto untimed = [&] {
    const FrameStatus status = loop.Advance();
    if (status == FrameStatus::kScriptFailed) LogError(loop.error());
    if (status != FrameStatus::kRan) return false;
    loop.Draw();
    finish();
    return true;
  };
  for (int i = 0; i < warm_game; ++i)
    if (!untimed()) return 1;
  // A script's inputs are all played before the timing starts (a level started from the
  // menu is measured running, not half menu), then the scale settles on the new scene.
  if (!loop.scriptDone()) {
    while (!loop.scriptDone())
      if (!untimed()) return 2;
    for (int i = 0; i < warm_game; ++i)
      if (!untimed()) return 1;
  }
  // Game and clear-only frames alternate in blocks, so that a change of the machine's load
  // moves both sides of a block alike; the ratio is taken per block.
  constexpr int kBlock = 10;
  const int blocks = (frames + kBlock - 1) / kBlock;
  std::vector<double> game_ms, clear_ms, ratios;
  // Where a game frame goes: game logic, handing the draws to the driver, and waiting for
  // the driver to finish them (a software rasteriser does most of its work there).
  double step_s = 0.0, submit_s = 0.0, game_s = 0.0, scale_sum = 0.0;
  std::int64_t draws = 0, triangles = 0;
  int game_frames = 0;
  for (int b = 0; b < blocks; ++b) {
    const int n = std::min(kBlock, frames - b * kBlock);
    const double t0 = Seconds();
    for (int i = 0; i < n; ++i) {
      const double a = Seconds();
      if (const FrameStatus status = loop.Advance(); status != FrameStatus::kRan) {
        if (status == FrameStatus::kScriptFailed) LogError(loop.error());
        return status == FrameStatus::kScriptFailed ? 2 : 1;
      }
      const double c = Seconds();
      loop.Draw();
      submit_s += Seconds() - c;
      step_s += c - a;
      finish();
      draws += renderer.lastFrameStats().draws;
      triangles += renderer.lastFrameStats().triangles;
      scale_sum += renderer.renderScale();
    }
    const double t1 = Seconds();
    for (int i = 0; i < n; ++i) {
      bind();
      renderer.Clear(draw_size);
      finish();
    }
    const double t2 = Seconds();
    game_frames += n;
    game_s += t1 - t0;
    game_ms.push_back((t1 - t0) * 1000.0 / n);
    clear_ms.push_back((t2 - t1) * 1000.0 / n);
    ratios.push_back(t2 > t1 ? (t1 - t0) / (t2 - t1) : 0.0);
  }
  const Spread game = SpreadOf(game_ms), clear = SpreadOf(clear_ms), ratio = SpreadOf(ratios);
  const double mean_game_ms = game_s * 1000.0 / game_frames;
  const double per = 1.0 / game_frames;
  out << "frames: " << game_frames << " game and " << game_frames << " clear-only in " << blocks
      << " blocks of " << kBlock << (windowed ? ", in a window" : ", offscreen") << ", "
      << draw_size.x << "x" << draw_size.y << ", samples " << samples << " (asked for "
      << options.multisample << ")\n"
      << "scene: " << (options.script ? "after the input script" : "as loaded") << "\n"
      << "render scale: " << RenderScaleName(options.render_scale) << ", " << scale_sum * per
      << " on average, " << renderer.renderScale() << " at the end\n"
      << "per game frame: " << static_cast<double>(draws) * per << " draws, "
      << static_cast<double>(triangles) * per << " triangles\n"
      << "game scene: " << game.median << " ms/frame (median of blocks, " << game.low << "-"
      << game.high << ")\n"
      << "  game logic: " << step_s * 1000.0 * per
      << " ms, draw submission: " << submit_s * 1000.0 * per
      << " ms, finish and swap: " << mean_game_ms - (step_s + submit_s) * 1000.0 * per
      << " ms (means)\n"
      << "clear only: " << clear.median << " ms/frame (median of blocks, " << clear.low << "-"
      << clear.high << ")\n"
      << "ratio: " << ratio.median << " (median of the blocks' ratios, spread " << ratio.low << "-"
      << ratio.high << ")\n";
  return 0;
}

}  // namespace hd
