#include "platform/render/draw_stats.h"

namespace hd {

DrawStats& CurrentDrawStats() {
  // One GL context draws at a time on one thread.
  static DrawStats stats;
  return stats;
}

}  // namespace hd
