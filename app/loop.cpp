#include "app/loop.h"

#include <atomic>
#include <ostream>

#include "platform/engine.h"
#include "platform/services/service_hub.h"
#include "platform/window/ad_screen.h"
#include "platform/ui/ui_input.h"
#include "platform/window/window_runner.h"

namespace hd::app {

namespace {

std::atomic<bool> g_stop{false};

int RunHeadless(Engine& engine, const AppOptions& options, std::optional<InputScript> script,
                std::ostream& err) {
  UiInput ui(engine);
  std::optional<InputScriptPlayer> player;
  if (script) player.emplace(std::move(*script));
  for (std::int64_t frame = 0; !g_stop && (!options.frames || frame < *options.frames); ++frame) {
    if (player) {
      player->ApplyDue(engine, ui);
      if (player->failed()) {
        err << "horndash: " << player->error() << "\n";
        return 2;
      }
    }
    engine.Step();
    if (engine.failed()) break;
  }
  return 0;
}

}  // namespace

void RequestStop() {
  g_stop = true;
}

int RunEngine(Engine& engine, const AppOptions& options, std::optional<InputScript> script,
              std::ostream& out, std::ostream& err) {
  g_stop = false;
  int status = 0;
  if (options.screenshot) {
    std::string error;
    const int frames = static_cast<int>(options.frames.value_or(60));
    if (!RenderOffscreenScreenshot(engine, frames, *options.screenshot, &error,
                                   script ? &*script : nullptr)) {
      err << "horndash: " << error << "\n";
      status = script ? 2 : 1;  // a script input that could not be applied, or no GL at all
    }
  } else if (options.bench_frames) {
    status = RunFrameBenchmark(engine, static_cast<int>(*options.bench_frames), out);
  } else if (options.headless) {
    status = RunHeadless(engine, options, std::move(script), err);
  } else {
    WindowOptions w;
    w.script = std::move(script);
    w.frames = static_cast<int>(options.frames.value_or(0));
    // In a window the house advert is a real screen the player closes.
    AdScreen ad_screen(engine);
    ServiceHub* hub = engine.FindSystem<ServiceHub>();
    if (hub) hub->SetAdPresenter(&ad_screen);
    status = RunWindowed(engine, w);
    if (hub) hub->SetAdPresenter(nullptr);
  }
  if (engine.failed()) {
    err << "horndash: stopped: " << engine.failure() << "\n";
    return 2;
  }
  return status;
}

}  // namespace hd::app
