// The browser's entry: the page passes its URL parameters as the command line (?autoplay&seed=1
// arrives as --autoplay --seed=1), parsed as on the desktop; what the program prints goes to
// the console. The game boots like the desktop program, then hands the frames to the page.
// Everything the frames use is owned by one object that outlives main.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "app/bot.h"
#include "app/options.h"
#include "app/profile_dump.h"
#include "game/game_types.h"
#include "game/level_manager.h"
#include "platform/audio/clip_library.h"
#include "platform/backend/openal/openal_output.h"
#include "platform/backend/web/data_folder.h"
#include "platform/backend/web/web_frame_bench.h"
#include "platform/backend/web/web_haptics.h"
#include "platform/backend/web/web_loop.h"
#include "platform/backend/web/web_url_opener.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/platform_types.h"
#include "platform/physics/physics_world.h"
#include "platform/profile/profile_path.h"
#include "platform/profile/profile_store.h"
#include "platform/render/renderer.h"
#include "platform/services/analytics_store.h"
#include "platform/services/service_hub.h"
#include "platform/services/settings.h"
#include "platform/window/presentation.h"
#include "scenery/scenery_types.h"

namespace hd::app {
namespace {

// Where the build packages the assets (the interface font among them).
constexpr const char* kAssets = "/assets";

// Tells the page the program is done and how (the tests wait for it).
void ReportExit(int status) {
  emscripten_run_script(("Module.horndashExit = " + std::to_string(status)).c_str());
}

// Passes events on, and notes a level's end so its profile is saved at once.
class LevelEndWatch final : public AnalyticsClient {
 public:
  explicit LevelEndWatch(std::unique_ptr<AnalyticsClient> inner) : inner_(std::move(inner)) {}
  void Initialize() override { inner_->Initialize(); }
  void RecordProgression(ProgressionStatus status, std::string_view first_name,
                         std::string_view second_name) override {
    inner_->RecordProgression(status, first_name, second_name);
    if (status != ProgressionStatus::kStart) ended_ = true;
  }
  void Flush() override { inner_->Flush(); }
  // True once after each level end.
  bool TakeEnded() { return std::exchange(ended_, false); }

 private:
  std::unique_ptr<AnalyticsClient> inner_;
  bool ended_ = false;
};

struct WebGame {
  explicit WebGame(const AppOptions& o)
      : engine({.headless = o.headless, .seed = o.seed.value_or(0)}) {}

  std::shared_ptr<AssetLibrary> assets = std::make_shared<AssetLibrary>(kAssets);
  ClipLibrary clips{std::filesystem::path(kAssets) / "sounds"};
  std::unique_ptr<AudioOutput> audio;
  std::unique_ptr<ProfileStore> profile;
  PhysicsWorld physics;
  Engine engine;
  WebVibrator vibrator;                 // outlives the hub
  LevelEndWatch* level_ends = nullptr;  // owned by the hub
  std::unique_ptr<ServiceHub> hub;
  FrameLoop* loop = nullptr;  // the page's
  std::optional<Bot> bot;
  std::uint64_t saved_commits = 0;
  double wall_start_ms = 0.0;
};

// Flags that need files or a machine the page does not have.
std::string Unavailable(const AppOptions& o) {
  if (o.screenshot) return "--screenshot";
  if (o.input_script) return "--input-script";
  if (o.check_levels) return "--check-levels";
  if (o.profile) return "--profile";
  if (o.assets) return "--assets";
  return {};
}

void AfterFrame(WebGame& game) {
  const bool level_end = game.level_ends && game.level_ends->TakeEnded();
  const std::uint64_t commits = game.profile->WritingCommits();
  if (level_end) {
    SaveDataFolderNow();
  } else if (commits != game.saved_commits) {
    SaveDataFolderSoon();
  }
  game.saved_commits = commits;
}

void OnEnd(WebGame& game, FrameStatus status) {
  if (game.bot) {
    const double wall = (emscripten_get_now() - game.wall_start_ms) / 1000.0;
    char line[160];
    std::snprintf(line, sizeof line, "SUMMARY levels=%d wins=%d sim_s=%.1f wall_s=%.2f speed=%.0f",
                  game.bot->levelEnds(), game.bot->wins(), game.engine.time(), wall,
                  wall > 0.0 ? game.engine.time() / wall : 0.0);
    std::cout << line << std::endl;
  }
  int exit_code = 0;
  if (game.engine.failed()) {
    std::cerr << "horndash: stopped: " << game.engine.failure() << std::endl;
    exit_code = 2;
  } else if (status == FrameStatus::kScriptFailed) {
    exit_code = 2;
  }
  if (!game.profile->Commit() && exit_code == 0) exit_code = 1;
  SaveDataFolderNow();
  ReportExit(exit_code);
}

int Boot(const AppOptions& options) {
  RegisterPlatformTypes();
  RegisterPhysicsTypes();
  RegisterPresentationTypes();
  game::RegisterGameTypes();
  scenery::RegisterSceneryTypes();

  const std::filesystem::path profile_path = ProfilePathIn(kWebDataFolder);
  if (options.where) {
    std::cout << "assets: " << kAssets << "\nprofile: " << profile_path.string() << std::endl;
    return 0;
  }
  if (options.dump_analytics) return DumpAnalytics(profile_path, std::cout, std::cerr);
  if (options.dump_profile) return DumpProfile(profile_path, std::cout, std::cerr);

  const SettingsResult settings = LoadSettings(SettingsPathIn(kAssets));
  if (!settings.settings) {
    std::cerr << "horndash: " << settings.error << "\n";
    return 2;
  }
  // Never freed: the browser runs the frames after main has returned, until the page goes.
  auto game = std::make_unique<WebGame>(options);
  game->audio = OpenAudioOutput(options.headless);
  Engine& engine = game->engine;
  engine.SetAssets(game->assets);
  engine.SetAudio(game->audio.get(), &game->clips);

  auto opened = ProfileStore::Open(profile_path);
  if (!opened.store) {
    std::cerr << "horndash: " << opened.error << "\n";
    return 1;
  }
  game->profile = std::move(opened.store);
  game->saved_commits = game->profile->WritingCommits();
  engine.SetProfile(game->profile.get());
  engine.AddSystem(&game->physics);
  auto analytics = AnalyticsStore::Open(AnalyticsPathFor(profile_path));
  if (!analytics.store) LogWarning(analytics.error + "; progression events stay in memory");
  std::unique_ptr<AnalyticsClient> events = std::move(analytics.store);
  if (!events) events = AnalyticsStore::InMemory();
  auto watch = std::make_unique<LevelEndWatch>(std::move(events));
  game->level_ends = watch.get();
  game->hub = std::make_unique<ServiceHub>(
      engine, *settings.settings, std::move(watch),
      ServiceHubOptions{.url_opener = WebUrlOpener(), .rumbler = &game->vibrator});
  engine.AddSystem(game->hub.get());
  game::LevelManager::forced_level = options.level;
  if (!options.seed) engine.random().Seed(std::random_device{}());
  // The desktop tests check the shipped levels in full; a load here builds only what it shows.
  engine.SetDeferSwitchedOff(true);
  try {
    engine.LoadSceneNow(0);
  } catch (const SceneError& e) {
    std::cerr << "horndash: " << e.what() << "\n";
    return 2;
  }

  WebGame* g = game.get();
  if (options.bench_frames) {
    std::string error;
    if (!StartWebFrameBench(
            engine, static_cast<int>(*options.bench_frames), InterfaceFontIn(kAssets).string(),
            std::cout, [](int status) { ReportExit(status); }, &error)) {
      std::cerr << "horndash: " << error << "\n";
      return 1;
    }
    game.release();
    return 0;
  }
  WebFrameOptions frames{
      .font_path = InterfaceFontIn(kAssets).string(),
      .headless = options.headless,
      .render_scale = options.render_scale.value_or(settings.settings->render_scale)};
  if (options.autoplay || options.frames) {
    frames.before_step = [g, limit = options.frames] {
      if (limit && g->loop->frames() >= *limit) return false;
      if (!g->bot) return true;
      g->bot->BeforeFrame();
      return !g->bot->done();
    };
  }
  frames.after_frame = [g] { AfterFrame(*g); };
  frames.on_end = [g](FrameStatus status) { OnEnd(*g, status); };
  std::string error;
  FrameLoop* loop = StartWebFrames(engine, std::move(frames), &error);
  g->loop = loop;
  if (!loop) {
    std::cerr << "horndash: " << error << "\n";
    return 1;
  }
  if (options.autoplay)
    g->bot.emplace(engine, loop->ui(),
                   BotOptions{.levels = options.levels,
                              .tap_rate = options.tap_rate,
                              .seed = options.seed.value_or(0)},
                   std::cout);
  g->wall_start_ms = emscripten_get_now();
  game.release();
  return 0;
}

}  // namespace
}  // namespace hd::app

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // A page has nobody to watch the bot: it plays headless, as many frames per animation
  // frame as keep the page responsive.
  const auto has = [&args](const char* flag) {
    return std::find(args.begin(), args.end(), flag) != args.end();
  };
  if (has("--autoplay") && !has("--headless")) args.insert(args.begin(), "--headless");
  const hd::app::ParseResult parsed = hd::app::ParseOptions(args);
  int status = 0;
  if (!parsed.error.empty()) {
    std::cerr << "horndash: " << parsed.error << "\n" << hd::app::Usage();
    status = 2;
  } else if (parsed.options.help) {
    std::cout << hd::app::Usage();
  } else if (parsed.options.version) {
    std::cout << "horndash " << HORNDASH_VERSION << std::endl;
  } else if (const std::string flag = hd::app::Unavailable(parsed.options); !flag.empty()) {
    std::cerr << "horndash: " << flag << " is not available in the browser" << std::endl;
    status = 2;
  } else {
    status = hd::app::Boot(parsed.options);
    // Running: the frames report the end themselves.
    if (status == 0 && !parsed.options.where && !parsed.options.dump_profile &&
        !parsed.options.dump_analytics)
      return 0;
  }
  hd::app::ReportExit(status);
  return status;
}
