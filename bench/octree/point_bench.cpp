// Point octree against nanoflann's KD-tree and Boost.Geometry's point rtree, on 1,000,000
// uniform points.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_util.h"
#include "datasets.h"
#include "peers.h"

namespace hd::bench {
namespace {

// Made on first use and kept until exit. Built recognises the data by this list's address, so it
// must not be returned by value.
const std::vector<Vector3>& Points() {
  static const std::vector<Vector3> p = MakePoints(kPointCount, 2024);
  return p;
}

// A different seed from the stored points, so queries fall between them rather than on them by
// design.
const std::vector<Vector3>& QueryPoints() {
  static const std::vector<Vector3> p = MakePoints(kQueryCount, 99);
  return p;
}

template <typename Impl>
void RegisterBuilds() {
  const std::string tail = "/points1m/" + Impl::Name();
  benchmark::RegisterBenchmark(("add" + tail).c_str(),
                               [](benchmark::State& s) { BuildBenchmark<Impl>(s, Points()); })
      ->UseManualTime()
      ->Iterations(2)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("bytes_per_entry" + tail).c_str(), [](benchmark::State& s) {
    MemoryBenchmark<Impl>(s, Points());
  })->Iterations(1);
}

template <typename Impl>
void RegisterQueries() {
  const std::string tail = "/points1m/" + Impl::Name();
  benchmark::RegisterBenchmark(("get_nearby_r10" + tail).c_str(), [](benchmark::State& s) {
    const Impl& impl = Built<Impl>(Points());
    std::vector<int> out;
    QueryBenchmark(s, QueryPoints(), [&](Vector3 p) {
      // The list isn't cleared here, so Nearby must replace its contents. A million points in a
      // cube of edge 1000 is 0.001 per unit volume, so a sphere of radius 10, volume about 4189,
      // holds about 4 points away from the faces.
      impl.Nearby(p, 10.0f, out);
      return out.size();
    });
  });
}

}  // namespace

void RegisterPointQueries() {
  RegisterQueries<PointOctreeImpl>();
  RegisterQueries<KdTreeImpl>();
  RegisterQueries<PointRtreeImpl<bgi::quadratic<16>, false>>();
  RegisterQueries<PointRtreeImpl<bgi::quadratic<16>, true>>();
}

// Each of these runs first drops the structure left by the queries.
void RegisterPointBuilds() {
  RegisterBuilds<PointOctreeImpl>();
  RegisterBuilds<KdTreeImpl>();
  RegisterBuilds<PointRtreeImpl<bgi::quadratic<16>, false>>();
  RegisterBuilds<PointRtreeImpl<bgi::quadratic<16>, true>>();
}

}  // namespace hd::bench
