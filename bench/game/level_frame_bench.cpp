// Heap allocations per frame in the steady state of a running level: the shipped game scene,
// its first level started as the Play button starts it, counted after the load, the scenery
// and the first seconds of the run are behind it. The peer is the same engine stepping with
// nothing loaded. Counters: allocs_per_frame and bytes_per_frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "alloc_count.h"
#include "game/game_manager.h"
#include "game/game_types.h"
#include "game/level_manager.h"
#include "platform/audio/clip_library.h"
#include "platform/core/engine.h"
#include "platform/core/platform_types.h"
#include "platform/physics/physics_world.h"
#include "platform/profile/profile_store.h"
#include "platform/window/presentation.h"
#include "scenery/scenery_types.h"

namespace hd {
namespace {

const std::filesystem::path kAssets = std::filesystem::path(HORNDASH_SOURCE_DIR) / "assets";

struct Game {
  ClipLibrary clips{kAssets / "sounds"};
  std::unique_ptr<ProfileStore> profile = ProfileStore::InMemory();
  PhysicsWorld physics;
  Engine engine{{.headless = true, .seed = 1}};

  explicit Game(bool load) {
    RegisterPlatformTypes();
    RegisterPhysicsTypes();
    RegisterPresentationTypes();
    game::RegisterGameTypes();
    scenery::RegisterSceneryTypes();
    engine.SetAssets(std::make_shared<AssetLibrary>(kAssets));
    engine.SetProfile(profile.get());
    engine.SetAudio(&engine.audio(), &clips);
    engine.AddSystem(&physics);
    engine.SetDeferSwitchedOff(true);
    if (!load) return;
    game::LevelManager::forced_level = 1;  // a fight level: the longest run of the first few
    engine.LoadSceneNow(1);
    engine.RunFrames(30);  // the load, the scenery and the level's set-up
    if (game::GameManager::Inst) game::GameManager::Inst->Btn("Play");
    engine.RunFrames(120);  // the first two seconds of the run
  }
  ~Game() {
    engine.LoadSceneNow(0);  // tear down while the profile lives
    engine.RemoveSystem(&physics);
    game::LevelManager::forced_level.reset();
  }
};

void Frames(benchmark::State& state, bool load) {
  Game game(load);
  std::uint64_t frames = 0;
  const bench::AllocCount before = bench::AllocationsSoFar();
  for (auto _ : state) {
    game.engine.Step();
    ++frames;
  }
  const bench::AllocCount after = bench::AllocationsSoFar();
  const double n = frames ? static_cast<double>(frames) : 1.0;
  state.counters["allocs_per_frame"] = static_cast<double>(after.calls - before.calls) / n;
  state.counters["bytes_per_frame"] = static_cast<double>(after.bytes - before.bytes) / n;
}

void BM_LevelFrame(benchmark::State& state) {
  Frames(state, true);
}
void BM_EmptyFrame(benchmark::State& state) {
  Frames(state, false);
}

// A fixed number of frames: the level runs for 10 simulated seconds, never into its end.
BENCHMARK(BM_LevelFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hd

BENCHMARK_MAIN();
