// The spawner's whole set-up for a ball that ends with a few thousand copies: with its
// octree, and with a brute-force check of every candidate against every earlier copy. Both
// draw the same random numbers, so they place the same copies; the run prints both times
// and their ratio.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/platform_types.h"
#include "platform/window/presentation.h"
#include "scenery/scenery_types.h"
#include "scenery/spawn_by_octree.h"

namespace hd::scenery {
namespace {

using json = nlohmann::json;

constexpr std::uint64_t kSeed = 7;

class BruteForceSpawner : public SpawnByOctree {
 public:
  static void Describe(TypeBuilder<BruteForceSpawner>& t) { t.Inherit<SpawnByOctree>(); }

 protected:
  bool IsOccupied(const octree::Bounds& box) const override {
    for (const auto& b : placed_) {
      if (b.Intersects(box)) return true;
    }
    return false;
  }
  void Occupy(GameObject*, const octree::Bounds& box) override { placed_.push_back(box); }
  void DropIndex() override {
    placed_.clear();
    SpawnByOctree::DropIndex();
  }

 private:
  std::vector<octree::Bounds> placed_;
};

json Scene(const char* type, float radius) {
  const json flat = json::array({json::array({0, 1}), json::array({1, 1})});
  return {{"objects",
           {{{"name", "Spawner"},
             {"components",
              {{{"type", type},
                {"template", "cube"},
                {"radius", radius},
                {"minNodeSize", 4},
                {"positionCurve", flat},
                {"scaleCurve", json::array({json::array({0, 1}), json::array({1, 0.6})})}}}}}}}};
}

// One full set-up per iteration, in a fresh engine with the same seed.
void RunSpawner(benchmark::State& state, const char* type) {
  std::size_t copies = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<Engine>(EngineOptions{true, kSeed});
    auto assets = std::make_shared<AssetLibrary>();
    assets->AddTemplate(
        "cube", {{"name", "Cube"}, {"components", {{{"type", "MeshRenderer"}, {"mesh", "box"}}}}},
        "cube.json");
    engine->SetAssets(assets);
    engine->LoadSceneFromJson(Scene(type, static_cast<float>(state.range(0))), "bench");
    state.ResumeTiming();
    engine->Step();  // the first frame runs the whole set-up
    state.PauseTiming();
    copies = engine->FindByPath("CubeRoot")->transform().childCount();
    engine.reset();
    state.ResumeTiming();
  }
  state.counters["copies"] = static_cast<double>(copies);
}

void BM_SpawnWithOctree(benchmark::State& state) {
  RunSpawner(state, "SpawnByOctree");
}
void BM_SpawnBruteForce(benchmark::State& state) {
  RunSpawner(state, "BruteForceSpawner");
}
// Ball radius 16 ends with about 3,000 unit cubes, 24 with about 11,000.
BENCHMARK(BM_SpawnWithOctree)->Arg(16)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpawnBruteForce)->Arg(16)->Arg(24)->Unit(benchmark::kMillisecond);

// Keeps each run's mean CPU time (steadier than wall time on a shared machine) so the ratio
// can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      Times& t = times_[r.run_name.args];
      (r.run_name.function_name == "BM_SpawnWithOctree" ? t.octree : t.brute) =
          r.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio(std::ostream& out) const {
    for (const auto& [radius, t] : times_) {
      if (t.octree <= 0.0 || t.brute <= 0.0) continue;
      out << "radius " << radius << " (CPU): octree " << t.octree << " ms, brute force " << t.brute
          << " ms, brute force / octree = " << t.brute / t.octree << "\n";
    }
  }

 private:
  struct Times {
    double octree = 0.0;
    double brute = 0.0;
  };
  std::map<std::string, Times> times_;
};

}  // namespace
}  // namespace hd::scenery

int main(int argc, char** argv) {
  hd::RegisterPlatformTypes();
  hd::RegisterPresentationTypes();
  hd::scenery::RegisterSceneryTypes();
  hd::TypeRegistry::Global().Register<hd::scenery::BruteForceSpawner>("BruteForceSpawner");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  hd::scenery::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio(std::cout);
  benchmark::Shutdown();
  return 0;
}
