/*
 * Picks one way to run a booted engine, testing the options in the order screenshot, benchmark,
 * headless, window, and turns the outcome into an exit status. The stop flag is handed to the
 * headless and windowed loops alone, so RequestStop does not reach a screenshot or a benchmark.
 * The input script is moved into the chosen loop, except for the screenshot, which borrows a
 * pointer to it. An engine failure overrides whatever status the run gave.
 */
#include "app/loop.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ostream>

#include "app/bot.h"
#include "app/memory_use.h"
#include "platform/backend/desktop/desktop_loop.h"
#include "platform/backend/headless/headless_loop.h"
#include "platform/core/engine.h"
#include "platform/services/service_hub.h"
#include "platform/window/ad_screen.h"
#include "platform/window/frame_loop.h"

namespace hd::app {

namespace {

// Atomic because a stop request can arrive from a signal or another thread while a loop is reading
// the flag.
std::atomic<bool> g_stop{false};

int RunHeadless(Engine& engine, const AppOptions& options, std::optional<InputScript> script,
                std::ostream& out, std::ostream& err) {
  // Declared before the loop because the step callback captures it by reference, but filled after
  // the loop exists, since the bot needs the loop's interface. No frame may run in between: with
  // autoplay the callback dereferences it unchecked.
  std::optional<Bot> bot;
  constexpr std::int32_t kEarlyLevelEnds = 50;
  // -1 means not sampled yet. A run with fewer than 50 level ends leaves it so, and the summary
  // then omits the early figure; a failed reading also gives -1 and is tried again on the next
  // frame.
  std::int64_t rss_early_kb = -1;
  FrameLoopParts parts{.script = std::move(script)};
  if (options.autoplay) {
    parts.before_step = [&] {
      bot->BeforeFrame();
      // The soak compares memory after an early level with memory at the end.
      if (rss_early_kb < 0 && bot->levelEnds() >= kEarlyLevelEnds)
        rss_early_kb = ResidentKilobytes();
      return !bot->done();
    };
  }
  FrameLoop loop(engine, std::move(parts));
  if (options.autoplay)
    bot.emplace(engine, loop.ui(),
                BotOptions{.levels = options.levels,
                           .tap_rate = options.tap_rate,
                           .seed = options.seed.value_or(0),
                           .skill = options.skill.value_or(Skill::Average),
                           .detail = options.skill.has_value()},
                out);
  const auto wall_start = std::chrono::steady_clock::now();
  if (RunFrames(loop, options.frames, &g_stop) == FrameStatus::kScriptFailed) {
    err << "horndash: " << loop.error() << "\n";
    return 2;
  }
  if (bot) {
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    char line[160];
    // Speed is simulated seconds per real second: 120.0 simulated in 2.00 of wall time prints
    // speed=60. A wall time of zero prints 0 instead of dividing.
    std::snprintf(line, sizeof line, "SUMMARY levels=%d wins=%d sim_s=%.1f wall_s=%.2f speed=%.0f",
                  bot->levelEnds(), bot->wins(), engine.time(), wall,
                  wall > 0.0 ? engine.time() / wall : 0.0);
    out << line;
    if (rss_early_kb >= 0) out << " rss_kb_level" << kEarlyLevelEnds << "=" << rss_early_kb;
    out << " rss_kb=" << ResidentKilobytes() << "\n";
  }
  return 0;
}

}  // namespace

std::string HeadlessSummary(std::int64_t frames, const std::filesystem::path& profile) {
  char line[96];
  // With 1/60 s frames, 90 frames print as 1.50 simulated seconds.
  std::snprintf(line, sizeof line, "headless run: %lld frames, %.2f simulated seconds, profile ",
                static_cast<long long>(frames),
                static_cast<double>(frames) * Engine::kHeadlessFrame);
  return line + profile.string();
}

void RequestStop() {
  g_stop = true;
}

int RunEngine(Engine& engine, const AppOptions& options, std::optional<InputScript> script,
              std::ostream& out, std::ostream& err) {
  g_stop = false;
  int status = 0;
  if (options.screenshot) {
    std::string error;
    // The parser caps the frame count at the largest 32-bit int, so this cast loses nothing.
    const int frames = static_cast<int>(options.frames.value_or(60));
    // Fixed frames at full scale unless asked: the same picture on every machine.
    if (!RenderOffscreenScreenshot(engine, frames, *options.screenshot, &error,
                                   script ? &*script : nullptr, {540, 960},
                                   options.render_scale.value_or(RenderScale{}))) {
      err << "horndash: " << error << "\n";
      status = script ? 2 : 1;  // a script input that could not be applied, or no GL at all
    }
  } else if (options.bench_frames) {
    WindowOptions w;
    w.render_scale = options.render_scale.value_or(RenderScale{});
    w.script = std::move(script);
    status = RunFrameBenchmark(engine, static_cast<int>(*options.bench_frames), out, w);
  } else if (options.headless) {
    status = RunHeadless(engine, options, std::move(script), out, err);
  } else {
    WindowOptions w;
    w.script = std::move(script);
    w.frames = static_cast<int>(options.frames.value_or(0));
    w.stop = &g_stop;
    ServiceHub* hub = engine.FindSystem<ServiceHub>();
    // The command line wins, then the hub's settings; an engine without a hub gets the automatic
    // scale.
    w.render_scale = options.render_scale.value_or(hub ? hub->settings().render_scale
                                                       : RenderScale{.automatic = true});
    // In a window the house advert is a real screen the player closes.
    AdScreen ad_screen(engine);
    if (hub) hub->SetAdPresenter(&ad_screen);
    status = RunWindowed(engine, w);
    // The hub was lent the address of a local, so it must let go before ad_screen is destroyed at
    // the end of this block.
    if (hub) hub->SetAdPresenter(nullptr);
  }
  if (engine.failed()) {
    err << "horndash: stopped: " << engine.failure() << "\n";
    return 2;
  }
  return status;
}

}  // namespace hd::app
