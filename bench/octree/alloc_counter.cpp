#include "alloc_counter.h"

#include <malloc.h>

namespace hd::bench {

// Everything malloc hands out, including what libraries allocate with malloc directly.
std::size_t LiveHeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

}  // namespace hd::bench
