// Bounds octree against Boost.Geometry's rtree and a plain scan, on 100,000 boxes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_util.h"
#include "datasets.h"
#include "peers.h"

namespace hd::bench {
namespace {

// Each spread gets its own list, made on the first call and kept until exit. The fixed address
// matters: Built compares it to decide whether the current structure already holds this data.
template <Spread kSpread>
const std::vector<Bounds>& Boxes() {
  static const std::vector<Bounds> boxes = MakeBoxes(kSpread);
  return boxes;
}

// The edge is a template argument so that edges 2 and 20 each get their own static list. Each has
// 16,384 queries, a power of two, which the index mask in QueryBenchmark needs.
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
void RegisterBuilds(const std::string& dataset) {
  // Names come out like "add/uniform/octree", so one filter can pick an operation, a data set or
  // an implementation.
  const std::string tail = "/" + dataset + "/" + Impl::Name();
  benchmark::RegisterBenchmark(
      ("add" + tail).c_str(),
      [](benchmark::State& s) { BuildBenchmark<Impl>(s, Boxes<kSpread>()); })
      ->UseManualTime()
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("bytes_per_entry" + tail).c_str(), [](benchmark::State& s) {
    MemoryBenchmark<Impl>(s, Boxes<kSpread>());
  })->Iterations(1);
}

template <typename Impl, Spread kSpread>
void RegisterQueries(const std::string& dataset) {
  const std::string tail = "/" + dataset + "/" + Impl::Name();
  benchmark::RegisterBenchmark(("is_colliding_edge2" + tail).c_str(), [](benchmark::State& s) {
    // Building happens before the timed loop. The next two benchmarks of this implementation find
    // the same type and data address and reuse the structure.
    const Impl& impl = Built<Impl>(Boxes<kSpread>());
    QueryBenchmark(s, QueryBoxes<kSpread, 2>(),
                   [&](const Bounds& q) { return static_cast<std::size_t>(impl.Any(q)); });
  });
  benchmark::RegisterBenchmark(("get_colliding_edge20" + tail).c_str(), [](benchmark::State& s) {
    const Impl& impl = Built<Impl>(Boxes<kSpread>());
    std::vector<int> out;
    QueryBenchmark(s, QueryBoxes<kSpread, 20>(), [&](const Bounds& q) {
      out.clear();
      // List appends, so without the clear above the ids of earlier queries would be counted
      // again. Keeping the vector outside the loop lets its capacity be reused.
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

// Registers one kind of benchmark for each implementation in turn. Register has to be a class
// template, as a function template can't be passed this way; hence the small structs below.
// Keeping an implementation's benchmarks together matters for queries, since Built holds one
// structure and a change of type means a rebuild.
template <Spread kSpread, template <typename, Spread> typename Register>
void ForEachImpl(const std::string& name) {
  Register<BoundsOctreeImpl, kSpread>::Run(name);
  Register<BoundsRtreeImpl<bgi::quadratic<16>, false>, kSpread>::Run(name);
  Register<BoundsRtreeImpl<bgi::rstar<16>, false>, kSpread>::Run(name);
  Register<BoundsRtreeImpl<bgi::quadratic<16>, true>, kSpread>::Run(name);
  Register<BoundsRtreeImpl<bgi::rstar<16>, true>, kSpread>::Run(name);
  Register<BoundsBruteImpl, kSpread>::Run(name);
}

template <typename Impl, Spread kSpread>
struct Queries {
  static void Run(const std::string& name) { RegisterQueries<Impl, kSpread>(name); }
};
template <typename Impl, Spread kSpread>
struct Builds {
  static void Run(const std::string& name) { RegisterBuilds<Impl, kSpread>(name); }
};

}  // namespace

// Queries run first, each implementation's structure built just before its queries; the
// build and memory runs come after.
void RegisterBoundsQueries() {
  ForEachImpl<Spread::kUniform, Queries>("uniform");
  // The new data address makes Built replace a structure even where the type is the same as
  // before.
  ForEachImpl<Spread::kClustered, Queries>("clustered");
}

void RegisterBoundsBuilds() {
  ForEachImpl<Spread::kUniform, Builds>("uniform");
  ForEachImpl<Spread::kClustered, Builds>("clustered");
}

}  // namespace hd::bench
