/*
 * Registers the octree benchmarks and runs them, with all queries ahead of the builds, because
 * build and memory runs drop the structure that query runs share.
 */
#include <benchmark/benchmark.h>

namespace hd::bench {
void RegisterBoundsQueries();
void RegisterBoundsBuilds();
void RegisterPointQueries();
void RegisterPointBuilds();
}  // namespace hd::bench

int main(int argc, char** argv) {
  hd::bench::RegisterBoundsQueries();
  hd::bench::RegisterPointQueries();
  hd::bench::RegisterBoundsBuilds();
  hd::bench::RegisterPointBuilds();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
