// libFuzzer entry: the first byte picks the tree, the rest drives the differential run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bounds_differential.h"
#include "choices.h"
#include "point_differential.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hd::octree::testing;
  if (size < 2) return 0;
  ByteChoices in(data + 1, size - 1);
  std::string error;
  if (data[0] & 1) {
    error = PointDifferential(in).Run(1 << 20);
  } else {
    error = BoundsDifferential(in).Run(1 << 20);
  }
  if (!error.empty()) {
    std::fprintf(stderr, "octree differential mismatch: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
