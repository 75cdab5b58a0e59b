/*
 * Runs the frame loop from browser callbacks. StartWebFrames builds a WebFrames on the heap, wires
 * its window, renderer and clock into a FrameLoop unless headless, and registers RunFrame. On each
 * animation frame RunFrame drives the loop, calls after_frame unless the status is paused, and on
 * an ending status logs any error, cancels the callbacks and then calls on_end.
 */
#include "platform/backend/web/web_loop.h"

#include <emscripten.h>

#include <memory>

#include "platform/backend/web/web_gl_window.h"
#include "platform/core/log.h"
#include "platform/render/renderer.h"

namespace hd {

namespace {

// What the frames need between two animation frames; lives as long as the page.
struct WebFrames {
  WebFrameOptions options;
  WebGlWindow window;
  Renderer renderer;
  std::unique_ptr<FrameLoop> loop;
};

double Seconds() {
  return emscripten_get_now() / 1000.0;
}

// kPaused is left out on purpose: a paused game keeps its callbacks, so that it can resume.
bool Ends(FrameStatus status) {
  return status == FrameStatus::kQuit || status == FrameStatus::kStopped ||
         status == FrameStatus::kScriptFailed || status == FrameStatus::kEngineFailed;
}

void RunFrame(void* state) {
  WebFrames& frames = *static_cast<WebFrames*>(state);
  FrameLoop& loop = *frames.loop;
  FrameStatus status = FrameStatus::kRan;
  if (frames.options.headless) {
    const double until = emscripten_get_now() + frames.options.headless_budget_ms;
    // Runs one frame even with a budget of 0. The time is checked between frames, so the last one
    // may overrun the budget.
    do {
      status = loop.Advance();
    } while (status == FrameStatus::kRan && emscripten_get_now() < until);
  } else {
    status = loop.Frame();
  }
  if (status != FrameStatus::kPaused && frames.options.after_frame) frames.options.after_frame();
  if (!Ends(status)) return;
  if (!loop.error().empty()) LogError("stopped: " + loop.error());
  emscripten_cancel_main_loop();
  if (frames.options.on_end) frames.options.on_end(status);
}

}  // namespace

FrameLoop* StartWebFrames(Engine& engine, WebFrameOptions options, std::string* error) {
  auto frames = std::make_unique<WebFrames>();
  frames->options = std::move(options);
  FrameLoopParts parts{.before_step = frames->options.before_step};
  if (!frames->options.headless) {
    // The window opens first because the renderer needs its GL context. On failure the unique_ptr
    // frees both.
    if (!frames->window.Open(error) || !frames->renderer.Init(error, frames->options.font_path))
      return nullptr;
    frames->renderer.SetRenderScale(frames->options.render_scale);
    parts.window = &frames->window;
    parts.renderer = &frames->renderer;
    parts.clock = Seconds;
  }
  frames->loop = std::make_unique<FrameLoop>(engine, std::move(parts));
  FrameLoop* loop = frames->loop.get();
  // Never freed: the browser calls the frame until the page goes.
  emscripten_set_main_loop_arg(&RunFrame, frames.release(), 0, false);
  return loop;
}

}  // namespace hd
