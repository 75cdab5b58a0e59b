#include "app/launch.h"

#include "app/check_levels.h"
#include "app/loop.h"
#include "app/memory_use.h"
#include "app/profile_dump.h"

#include <csignal>
#include <ostream>

#include "game/game_types.h"
#include "scenery/scenery_types.h"
#include "game/level_manager.h"
#include "platform/audio/clip_library.h"
#include "platform/backend/openal/openal_output.h"
#include "platform/backend/desktop/sdl_rumble.h"
#include "platform/backend/desktop/sdl_url_opener.h"
#include "platform/backend/desktop/xdg_paths.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/core/platform_types.h"
#include "platform/window/presentation.h"
#include "platform/profile/profile_path.h"
#include "platform/profile/profile_store.h"
#include "platform/services/analytics_store.h"
#include "platform/services/service_hub.h"
#include "platform/services/settings.h"

namespace hd::app {

namespace {

extern "C" void OnStopSignal(int) {
  RequestStop();
}

// Every scene and template is built once, with no hooks, before anything runs: a broken file
// stops the launch before the profile is even opened.
bool CheckAssets(Engine& engine, std::ostream& err) {
  try {
    const int scenes = engine.assets().SceneCount();
    if (scenes < 2) {
      err << "horndash: " << (engine.assets().root() / "scenes" / "index.json").string()
          << ": needs the boot scene and the game scene\n";
      return false;
    }
    for (int i = 0; i < scenes; ++i) engine.ValidateScene(i);
    for (const auto& name : engine.assets().TemplateNames()) engine.ValidateTemplate(name);
  } catch (const SceneError& e) {
    err << "horndash: " << e.what() << "\n";
    return false;
  }
  return true;
}

// Level data that passes the scene checks can still never end (an empty level list, a hurdle
// that feeds the bull): the level check runs on the data about to be played, on a profile in
// memory, in an engine of its own so that the one that plays starts exactly as it would. It
// shares the game's clips (silent there when the game is silent): each is made only once.
bool CheckLevelsBeforePlay(const std::shared_ptr<AssetLibrary>& assets, ClipLibrary& clips,
                           std::ostream& err) {
  std::vector<std::string> problems;
  {
    PhysicsWorld physics;
    Engine engine({.headless = true, .seed = 0});
    engine.SetAssets(assets);
    engine.SetAudio(nullptr, &clips);
    auto memory = ProfileStore::InMemory();
    engine.SetProfile(memory.get());
    problems = CheckLevels(engine);
    engine.LoadSceneNow(0);  // tear the checked scene down while the profile lives
  }
  for (const auto& p : problems) err << "horndash: " << p << "\n";
  return problems.empty();
}

}  // namespace

int Launch(const AppOptions& options, std::ostream& out, std::ostream& err) {
  RegisterPlatformTypes();
  RegisterPhysicsTypes();
  RegisterPresentationTypes();
  game::RegisterGameTypes();
  scenery::RegisterSceneryTypes();

  const std::filesystem::path profile_path =
      options.profile.value_or(ProfilePathIn(XdgDataFolder()));
  const std::filesystem::path root = options.assets.value_or(AssetLibrary::DefaultRoot());
  if (options.where) {
    out << "assets: " << root.string() << "\nprofile: " << profile_path.string() << "\n";
    return 0;
  }
  if (options.dump_analytics) return DumpAnalytics(profile_path, out, err);
  if (options.dump_profile) return DumpProfile(profile_path, out, err);

  std::optional<InputScript> script;
  if (options.input_script) {
    try {
      script = InputScript::Load(options.input_script->string());
    } catch (const InputScriptError& e) {
      err << "horndash: " << e.what() << "\n";
      return 2;
    }
  }
  const SettingsResult settings = LoadSettings(SettingsPathIn(root));
  if (!settings.settings) {
    err << "horndash: " << settings.error << "\n";
    return 2;
  }
  auto assets = std::make_shared<AssetLibrary>(root);
  ClipLibrary clips(root / "sounds");
  if (const std::string bad = clips.CheckFiles(); !bad.empty()) {
    err << "horndash: " << bad << "\n";
    return 2;
  }
  // Screenshots and benchmarks are silent: nobody listens, and they must not need a device.
  const bool silent =
      options.headless || options.screenshot || options.bench_frames || options.check_levels;
  std::unique_ptr<AudioOutput> audio = OpenAudioOutput(silent);
  clips.SetRenderSamples(!silent);

  int exit_code = 0;
  {
    PhysicsWorld physics;  // outlives the engine, which reports every component on teardown
    Engine engine({.headless = options.headless, .seed = options.seed.value_or(0)});
    engine.SetAssets(assets);
    engine.SetAudio(audio.get(), &clips);
    if (!CheckAssets(engine, err)) return 2;
    if (options.check_levels) {
      auto memory = ProfileStore::InMemory();  // the check leaves the player's profile alone
      engine.SetProfile(memory.get());
      const int status = RunLevelCheck(engine, out, err);
      engine.LoadSceneNow(0);  // tear the checked scene down while the profile lives
      return status;
    }
    if (!CheckLevelsBeforePlay(assets, clips, err)) return 2;
    ReleaseFreeMemory();

    auto opened = ProfileStore::Open(profile_path);
    if (!opened.store) {
      err << "horndash: " << opened.error << "\n";
      return opened.bad_path ? 2 : 1;
    }
    engine.SetProfile(opened.store.get());
    engine.AddSystem(&physics);

    auto analytics = AnalyticsStore::Open(AnalyticsPathFor(profile_path));
    if (!analytics.store) LogWarning(analytics.error + "; progression events stay in memory");
    SdlControllerRumbler rumbler;  // the hub leaves both alone when the engine is headless
    ServiceHub hub(engine, *settings.settings, std::move(analytics.store),
                   {.url_opener = SdlUrlOpener(), .rumbler = &rumbler});
    engine.AddSystem(&hub);
    struct Unplug {
      Engine& e;
      EngineSystem* s;
      ~Unplug() { e.RemoveSystem(s); }
    } unplug{engine, &hub};
    game::LevelManager::forced_level = options.level;
    if (!options.seed) engine.random().Seed(std::random_device{}());

    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);

    // Everything was built once by the checks above; play builds a level when it is shown.
    engine.SetDeferSwitchedOff(true);
    try {
      engine.LoadSceneNow(0);
    } catch (const SceneError& e) {
      err << "horndash: " << e.what() << "\n";
      return 2;
    }
    exit_code = RunEngine(engine, options, std::move(script), out, err);
    if (!opened.store->Commit() && exit_code == 0) exit_code = 1;
    // A plain headless run has nothing else to show; the bot prints its own SUMMARY.
    if (exit_code == 0 && options.headless && !options.autoplay && !options.screenshot &&
        !options.bench_frames)
      out << HeadlessSummary(engine.frameCount(), profile_path) << "\n";
  }
  return exit_code;
}

}  // namespace hd::app
