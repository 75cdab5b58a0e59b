// Cost of one physics step (sync, simulation, pair events) for a level-sized world: 500
// static colliders, 50 trigger volumes, 60 dynamic pieces in motion and a kinematic bull
// running through, beside the same step with the world empty.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

namespace hd {
namespace {

constexpr int kStatics = 500;
constexpr int kTriggers = 50;
constexpr int kPieces = 60;
constexpr int kRelaunchEvery = 150;  // steps; the pieces would come to rest otherwise
constexpr float kTrackLength = 500.0f;

// Small, fixed generator so every run builds the same level.
class Lcg {
 public:
  float Next(float lo, float hi) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    const float u = static_cast<float>(state_ >> 40) / static_cast<float>(1ull << 24);
    return lo + (hi - lo) * u;
  }

 private:
  std::uint64_t state_ = 12345;
};

struct Level {
  Engine engine;
  PhysicsWorld physics;
  GameObject* bull = nullptr;
  std::vector<RigidBody*> pieces;
  Lcg rng;
  int steps = 0;

  Level() { engine.AddSystem(&physics); }
  ~Level() { engine.RemoveSystem(&physics); }

  void Build() {
    GameObject* ground = engine.CreateObject("Ground");
    ground->transform().SetPosition({0, -0.5f, kTrackLength / 2});
    ground->AddComponent<BoxCollider>()->SetSize({30, 1, kTrackLength + 20});
    for (int i = 1; i < kStatics; ++i) {  // the ground is the first
      GameObject* o = engine.CreateObject("Scenery");
      o->transform().SetPosition({rng.Next(-14, 14), rng.Next(0.5f, 3), rng.Next(0, kTrackLength)});
      o->transform().SetEulerAngles({0, rng.Next(0, 360), 0});
      o->AddComponent<BoxCollider>()->SetSize({rng.Next(0.5f, 2), rng.Next(0.5f, 2), 1});
    }
    for (int i = 0; i < kTriggers; ++i) {
      GameObject* o = engine.CreateObject("Cash");
      o->transform().SetPosition({rng.Next(-3, 3), 0.5f, 10.0f * static_cast<float>(i)});
      o->AddComponent<BoxCollider>()->SetTrigger(true);
    }
    for (int i = 0; i < kPieces; ++i) {
      GameObject* o = engine.CreateObject("Piece");
      o->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
      pieces.push_back(o->AddComponent<RigidBody>());
    }
    Launch();
    bull = engine.CreateObject("Bull");
    bull->AddComponent<RigidBody>()->SetKinematic(true);
    bull->AddComponent<BoxCollider>();
  }

  // Throws the pieces up around a point of the track so they fly, land and tumble.
  void Launch() {
    const float z = rng.Next(20, kTrackLength - 20);
    for (RigidBody* p : pieces) {
      p->transform().SetPosition({rng.Next(-4, 4), rng.Next(1, 4), z + rng.Next(-6, 6)});
      p->SetVelocity({rng.Next(-3, 3), rng.Next(2, 8), rng.Next(-3, 3)});
    }
  }

  void Step() {
    if (bull) {
      glm::vec3 p = bull->transform().position();
      p.z = p.z > kTrackLength ? 0.0f : p.z + 0.2f;
      bull->transform().SetPosition(p);
    }
    physics.PhysicsStep(Engine::fixedDeltaTime());
    ++steps;
  }
};

void Run(benchmark::State& state, bool level_sized) {
  Level level;
  if (level_sized) level.Build();
  level.Step();  // Bullet objects are made on the first step
  for (auto _ : state) {
    if (level_sized && level.steps % kRelaunchEvery == 0) {
      state.PauseTiming();
      level.Launch();
      state.ResumeTiming();
    }
    level.Step();
  }
  state.counters["colliders"] = level_sized ? kStatics + kTriggers + kPieces + 1 : 0;
  state.counters["touching"] = static_cast<double>(level.physics.touchingPairCount());
}

void BM_PhysicsStepEmptyWorld(benchmark::State& state) {
  Run(state, false);
}
void BM_PhysicsStepLevelWorld(benchmark::State& state) {
  Run(state, true);
}

BENCHMARK(BM_PhysicsStepEmptyWorld)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepLevelWorld)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hd

BENCHMARK_MAIN();
