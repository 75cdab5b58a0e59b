#include "platform/backend/web/web_loop.h"

#include <emscripten.h>

#include <memory>

#include "platform/backend/web/web_gl_window.h"
#include "platform/core/log.h"
#include "platform/render/renderer.h"
#include "platform/window/frame_loop.h"

namespace hd {

namespace {

// What the frames need between two animation frames; lives as long as the page.
struct WebFrames {
  WebGlWindow window;
  Renderer renderer;
  std::unique_ptr<FrameLoop> loop;
};

double Seconds() {
  return emscripten_get_now() / 1000.0;
}

void RunFrame(void* state) {
  FrameLoop& loop = *static_cast<WebFrames*>(state)->loop;
  const FrameStatus status = loop.Frame();
  if (status == FrameStatus::kQuit || status == FrameStatus::kScriptFailed ||
      status == FrameStatus::kEngineFailed) {
    if (!loop.error().empty()) LogError("stopped: " + loop.error());
    emscripten_cancel_main_loop();
  }
}

}  // namespace

bool StartWebFrames(Engine& engine, const std::string& font_path, std::string* error) {
  auto frames = std::make_unique<WebFrames>();
  if (!frames->window.Open(error) || !frames->renderer.Init(error, font_path)) return false;
  frames->loop = std::make_unique<FrameLoop>(
      engine,
      FrameLoopParts{.window = &frames->window, .renderer = &frames->renderer, .clock = Seconds});
  // Never freed: the browser calls the frame until the page goes.
  emscripten_set_main_loop_arg(&RunFrame, frames.release(), 0, false);
  return true;
}

}  // namespace hd
