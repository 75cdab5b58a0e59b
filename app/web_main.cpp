// The browser's entry: boots the engine like the desktop program, then hands the frames to
// the page. Everything the frames use is owned by one object that outlives main.
#include <iostream>
#include <memory>
#include <random>

#include "game/game_types.h"
#include "game/level_manager.h"
#include "platform/audio/clip_library.h"
#include "platform/backend/desktop/openal_output.h"
#include "platform/backend/web/web_loop.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/platform_types.h"
#include "platform/physics/physics_world.h"
#include "platform/profile/profile_path.h"
#include "platform/profile/profile_store.h"
#include "platform/services/analytics_store.h"
#include "platform/services/service_hub.h"
#include "platform/services/settings.h"
#include "platform/window/presentation.h"
#include "scenery/scenery_types.h"

namespace hd::app {
namespace {

// Where the build packages the assets and the interface font.
constexpr const char* kAssets = "/assets";
constexpr const char* kFont = "/assets/fonts/DejaVuSans-Bold.ttf";
// The profile's folder; in memory for now, so a reload starts afresh.
constexpr const char* kDataFolder = "/data";

struct WebGame {
  std::shared_ptr<AssetLibrary> assets = std::make_shared<AssetLibrary>(kAssets);
  ClipLibrary clips{std::filesystem::path(kAssets) / "sounds"};
  std::unique_ptr<AudioOutput> audio = OpenAudioOutput(false);
  std::unique_ptr<ProfileStore> profile;
  PhysicsWorld physics;
  Engine engine;
  std::unique_ptr<ServiceHub> hub;
};

int Boot() {
  RegisterPlatformTypes();
  RegisterPhysicsTypes();
  RegisterPresentationTypes();
  game::RegisterGameTypes();
  scenery::RegisterSceneryTypes();

  const SettingsResult settings = LoadSettings(SettingsPathIn(kAssets));
  if (!settings.settings) {
    std::cerr << "horndash: " << settings.error << "\n";
    return 2;
  }
  // Never freed: the browser runs the frames after main has returned, until the page goes.
  auto game = std::make_unique<WebGame>();
  Engine& engine = game->engine;
  engine.SetAssets(game->assets);
  engine.SetAudio(game->audio.get(), &game->clips);

  const std::filesystem::path profile_path = ProfilePathIn(kDataFolder);
  auto opened = ProfileStore::Open(profile_path);
  if (!opened.store) {
    std::cerr << "horndash: " << opened.error << "\n";
    return 1;
  }
  game->profile = std::move(opened.store);
  engine.SetProfile(game->profile.get());
  engine.AddSystem(&game->physics);
  auto analytics = AnalyticsStore::Open(AnalyticsPathFor(profile_path));
  if (!analytics.store) LogWarning(analytics.error + "; progression events stay in memory");
  game->hub = std::make_unique<ServiceHub>(engine, *settings.settings, std::move(analytics.store));
  engine.AddSystem(game->hub.get());
  engine.random().Seed(std::random_device{}());
  try {
    engine.LoadSceneNow(0);
  } catch (const SceneError& e) {
    std::cerr << "horndash: " << e.what() << "\n";
    return 2;
  }
  std::string error;
  if (!StartWebFrames(engine, kFont, &error)) {
    std::cerr << "horndash: " << error << "\n";
    return 1;
  }
  game.release();
  return 0;
}

}  // namespace
}  // namespace hd::app

int main() {
  return hd::app::Boot();
}
