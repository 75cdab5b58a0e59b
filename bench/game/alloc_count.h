#pragma once
// Counts every operator new of the program (this file replaces the global operators).
#include <cstdint>

namespace hd::bench {

struct AllocCount {
  std::uint64_t calls = 0;
  std::uint64_t bytes = 0;
};

AllocCount AllocationsSoFar();

}  // namespace hd::bench
