// Live heap bytes of the whole program as malloc counts them, with its own rounding and
// chunk headers.
#pragma once

#include <cstddef>

namespace hd::bench {

std::size_t LiveHeapBytes();

}  // namespace hd::bench
