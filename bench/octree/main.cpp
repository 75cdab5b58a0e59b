#include <benchmark/benchmark.h>

namespace hd::bench {
void RegisterBoundsBenchmarks();
void RegisterPointBenchmarks();
}  // namespace hd::bench

int main(int argc, char** argv) {
  hd::bench::RegisterBoundsBenchmarks();
  hd::bench::RegisterPointBenchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
