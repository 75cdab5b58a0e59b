/*
 * Runs the benchmark as a small state machine driven by the browser's animation frames.
 * StartWebFrameBench opens the canvas, fills a Bench on the heap and registers RunBenchFrame,
 * which picks its phase from a running frame count: warm-up clears, timed game frames, then timed
 * clears. The times add up in the Bench; the last clear reports the averages and ends with status
 * 0, while a game frame that does not run ends it early with status 1.
 */
#include "platform/backend/web/web_frame_bench.h"

#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <ostream>

#include "platform/backend/web/web_gl_window.h"
#include "platform/render/gl.h"
#include "platform/render/renderer.h"
#include "platform/window/frame_loop.h"

namespace hd {

namespace {

constexpr int kWarmFrames = 5;

struct Bench {
  // Borrowed: the stream must outlive the start call, as the report is written many frames later.
  std::ostream* out = nullptr;
  std::function<void(int)> on_end;
  WebGlWindow window;
  Renderer renderer;
  std::unique_ptr<FrameLoop> loop;
  glm::ivec2 size{};
  int frames = 0;
  int done = 0;  // frames so far, warm-up, game and clear-only ones in turn
  double step_ms = 0.0, submit_ms = 0.0, game_ms = 0.0, clear_ms = 0.0;
};

void Finish(Bench& bench, int status) {
  emscripten_cancel_main_loop();
  if (bench.on_end) bench.on_end(status);
}

// The finish-and-swap figure is the remainder: a 10 ms game frame with 2 ms of logic and 3 ms of
// submission leaves 5 ms.
void Report(Bench& bench) {
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLES, &samples);
  const double n = bench.frames;
  const double game = bench.game_ms / n, clear = bench.clear_ms / n;
  *bench.out << "frames: " << bench.frames << " in a page, " << bench.size.x << "x" << bench.size.y
             << ", multisample " << samples << "\n"
             << "game scene: " << game << " ms/frame\n"
             << "  game logic: " << bench.step_ms / n
             << " ms, draw submission: " << bench.submit_ms / n
             << " ms, finish and swap: " << game - (bench.step_ms + bench.submit_ms) / n << " ms\n"
             << "clear only: " << clear << " ms/frame\n"
             << "ratio: " << (clear > 0.0 ? game / clear : 0.0) << std::endl;
}

void RunBenchFrame(void* state) {
  Bench& bench = *static_cast<Bench*>(state);
  const int i = bench.done++;
  const double a = emscripten_get_now();
  // With frames = 100, calls 0 to 4 warm up with clears, 5 to 104 run the game and 105 to 204 are
  // timed clears; done reaches 205 in the last one.
  if (i >= kWarmFrames && i < kWarmFrames + bench.frames) {
    if (bench.loop->Advance() != FrameStatus::kRan) {
      Finish(bench, 1);
      return;
    }
    const double b = emscripten_get_now();
    bench.loop->Draw();
    const double c = emscripten_get_now();
    glFinish();
    bench.step_ms += b - a;
    bench.submit_ms += c - b;
    bench.game_ms += emscripten_get_now() - a;
    return;
  }
  // The game's drawing may leave another framebuffer bound, and the clear has to hit the canvas.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  bench.renderer.Clear(bench.size);
  glFinish();
  if (i < kWarmFrames) return;
  bench.clear_ms += emscripten_get_now() - a;
  if (bench.done == kWarmFrames + 2 * bench.frames) {
    Report(bench);
    Finish(bench, 0);
  }
}

}  // namespace

bool StartWebFrameBench(Engine& engine, int frames, const std::string& font_path, std::ostream& out,
                        std::function<void(int)> on_end, std::string* error) {
  auto bench = std::make_unique<Bench>();
  if (!bench->window.Open(error) || !bench->renderer.Init(error, font_path)) return false;
  bench->out = &out;
  bench->on_end = std::move(on_end);
  // At least one frame, so Report does not divide by zero.
  bench->frames = std::max(frames, 1);
  bench->size = bench->window.DrawableSize();
  // No window in the loop: the input is left alone, as on the desktop.
  bench->loop = std::make_unique<FrameLoop>(
      engine, FrameLoopParts{.renderer = &bench->renderer, .size = bench->size});
  // Never freed: the browser calls the frame until the page goes.
  emscripten_set_main_loop_arg(&RunBenchFrame, bench.release(), 0, false);
  return true;
}

}  // namespace hd
