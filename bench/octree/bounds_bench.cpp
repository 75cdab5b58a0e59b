// Bounds octree against Boost.Geometry's rtree and a plain scan, on 100,000 boxes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_util.h"
#include "datasets.h"
#include "peers.h"

namespace hd::bench {
namespace {

template <Spread kSpread>
const std::vector<Bounds>& Boxes() {
  static const std::vector<Bounds> boxes = MakeBoxes(kSpread);
  return boxes;
}

template <Spread kSpread, int kEdge>
const std::vector<Bounds>& QueryBoxes() {
  static const std::vector<Bounds> q = MakeQueryBoxes(kSpread, static_cast<float>(kEdge));
  return q;
}

template <Spread kSpread>
const std::vector<Ray>& Rays() {
  static const std::vector<Ray> rays = MakeRays(kSpread);
  return rays;
}

constexpr float kRayLength = 100.0f;

template <typename Impl, Spread kSpread>
void RegisterFor(const std::string& dataset) {
  const std::string tail = "/" + dataset + "/" + Impl::Name();
  benchmark::RegisterBenchmark(("add" + tail).c_str(), [](benchmark::State& s) {
    BuildBenchmark<Impl>(s, Boxes<kSpread>());
  })->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("bytes_per_entry" + tail).c_str(), [](benchmark::State& s) {
    MemoryBenchmark<Impl>(s, Boxes<kSpread>());
  })->Iterations(1);
  benchmark::RegisterBenchmark(("is_colliding_edge2" + tail).c_str(), [](benchmark::State& s) {
    const Impl& impl = Built<Impl>(Boxes<kSpread>());
    QueryBenchmark(s, QueryBoxes<kSpread, 2>(), [&](const Bounds& q) {
      return static_cast<std::size_t>(impl.Any(q));
    });
  });
  benchmark::RegisterBenchmark(("get_colliding_edge20" + tail).c_str(), [](benchmark::State& s) {
    const Impl& impl = Built<Impl>(Boxes<kSpread>());
    std::vector<int> out;
    QueryBenchmark(s, QueryBoxes<kSpread, 20>(), [&](const Bounds& q) {
      out.clear();
      impl.List(q, out);
      return out.size();
    });
  });
  benchmark::RegisterBenchmark(("ray_get_colliding_100" + tail).c_str(), [](benchmark::State& s) {
    const Impl& impl = Built<Impl>(Boxes<kSpread>());
    std::vector<int> out;
    QueryBenchmark(s, Rays<kSpread>(), [&](const Ray& r) {
      out.clear();
      impl.RayList(r, kRayLength, out);
      return out.size();
    });
  });
}

template <Spread kSpread>
void RegisterDataset(const std::string& name) {
  RegisterFor<BoundsOctreeImpl, kSpread>(name);
  RegisterFor<BoundsRtreeImpl<bgi::quadratic<16>, false>, kSpread>(name);
  RegisterFor<BoundsRtreeImpl<bgi::rstar<16>, false>, kSpread>(name);
  RegisterFor<BoundsRtreeImpl<bgi::quadratic<16>, true>, kSpread>(name);
  RegisterFor<BoundsRtreeImpl<bgi::rstar<16>, true>, kSpread>(name);
  RegisterFor<BoundsBruteImpl, kSpread>(name);
}

}  // namespace

void RegisterBoundsBenchmarks() {
  RegisterDataset<Spread::kUniform>("uniform");
  RegisterDataset<Spread::kClustered>("clustered");
}

}  // namespace hd::bench
