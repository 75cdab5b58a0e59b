// Shared shapes of the benchmarks: build timing, per-query loops and memory per entry.
// Every benchmark sets the counter "ops" to the entries or queries one iteration handles,
// so scripts/bench can turn iteration times into nanoseconds per operation.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <typeindex>
#include <typeinfo>
#include <memory>
#include <vector>

#include "alloc_counter.h"
#include "datasets.h"

namespace hd::bench {

// The structure the current query benchmarks search. Only one is alive at a time, and it
// is built when the first benchmark on it starts, so every implementation is built into the
// same heap state and searched as built.
struct CurrentStructure {
  std::type_index type = typeid(void);
  const void* data = nullptr;
  std::shared_ptr<void> impl;
};

inline CurrentStructure& Current() {
  static CurrentStructure current;
  return current;
}

template <typename Impl, typename Data>
const Impl& Built(const Data& data) {
  CurrentStructure& c = Current();
  if (c.type != std::type_index(typeid(Impl)) || c.data != &data) {
    c.impl.reset();
    auto impl = std::make_shared<Impl>();
    impl->Build(data);
    c = {typeid(Impl), &data, std::move(impl)};
  }
  return *static_cast<const Impl*>(c.impl.get());
}

// Frees the searched structure before the build and memory benchmarks.
inline void DropCurrent() {
  Current() = {};
}

// Times building the structure from scratch; tearing it down is not timed.
template <typename Impl, typename Data>
void BuildBenchmark(benchmark::State& state, const Data& data) {
  DropCurrent();
  for (auto _ : state) {
    auto impl = std::make_unique<Impl>();
    const auto start = std::chrono::steady_clock::now();
    impl->Build(data);
    const auto stop = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(impl.get());
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
  state.counters["ops"] = static_cast<double>(data.size());
}

// Builds once and reports the heap bytes the structure holds per stored entry.
template <typename Impl, typename Data>
void MemoryBenchmark(benchmark::State& state, const Data& data) {
  DropCurrent();
  double perEntry = 0;
  for (auto _ : state) {
    const std::size_t before = LiveHeapBytes();
    auto impl = std::make_unique<Impl>();
    impl->Build(data);
    const std::size_t after = LiveHeapBytes();
    perEntry = static_cast<double>(after - before) / static_cast<double>(data.size());
    benchmark::DoNotOptimize(impl.get());
  }
  state.counters["bytes_per_entry"] = perEntry;
  state.counters["ops"] = 1;
}

// One query per iteration, cycling through a fixed list.
template <typename Query, typename Run>
void QueryBenchmark(benchmark::State& state, const std::vector<Query>& queries, Run run) {
  std::size_t i = 0;
  std::size_t found = 0;
  for (auto _ : state) {
    found += run(queries[i++ & (queries.size() - 1)]);
  }
  state.counters["ops"] = 1;
  state.counters["found_per_query"] =
      benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}

}  // namespace hd::bench
