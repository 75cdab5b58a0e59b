// The octrees' parameters in the benchmarks and in the query dump.
#pragma once

namespace hd::bench {

// Tree parameters for the benchmarks: smallest node edge and looseness, chosen by sweeping
// them on these data sets (the README gives the figures for other choices). The root is
// the world cube of edge 1000.
#ifndef HD_BENCH_BOX_MIN_NODE
#define HD_BENCH_BOX_MIN_NODE 8.0f
#endif
#ifndef HD_BENCH_BOX_LOOSENESS
#define HD_BENCH_BOX_LOOSENESS 1.1f
#endif
#ifndef HD_BENCH_POINT_MIN_NODE
#define HD_BENCH_POINT_MIN_NODE 16.0f
#endif
constexpr float kBoxMinNode = HD_BENCH_BOX_MIN_NODE;
constexpr float kBoxLooseness = HD_BENCH_BOX_LOOSENESS;
constexpr float kPointMinNode = HD_BENCH_POINT_MIN_NODE;

}  // namespace hd::bench
