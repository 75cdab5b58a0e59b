/*
 * Reads the resident size from /proc and lets glibc return free heap memory; without glibc the
 * release does nothing.
 */
#include "app/memory_use.h"

#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <fstream>

namespace hd::app {

std::int64_t ResidentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t total_pages = 0, resident_pages = 0;
  if (!(statm >> total_pages >> resident_pages)) return -1;
  const long page = sysconf(_SC_PAGESIZE);
  // With 4096-byte pages, 2500 resident pages give 2500 * 4 = 10000.
  return page > 0 ? resident_pages * (page / 1024) : -1;
}

void ReleaseFreeMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace hd::app
