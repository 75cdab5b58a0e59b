/*
 * Steps a FrameLoop until the frame limit, the stop flag or a status other than kRan ends the run.
 */
#include "platform/backend/headless/headless_loop.h"

namespace hd {

FrameStatus RunFrames(FrameLoop& loop, std::optional<std::int64_t> frames,
                      const std::atomic<bool>* stop) {
  while ((!stop || !*stop) && (!frames || loop.frames() < *frames)) {
    if (const FrameStatus status = loop.Frame(); status != FrameStatus::kRan) return status;
  }
  return FrameStatus::kRan;
}

}  // namespace hd
