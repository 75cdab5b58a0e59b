#pragma once
// The driver for runs nobody watches (bots, tests, screenshots): frame after frame as fast
// as the machine goes, each a fixed 1/60 s of game time, with no window to wait on.
#include <atomic>
#include <cstdint>
#include <optional>

#include "platform/window/frame_loop.h"

namespace hd {

// Runs whole frames until `frames` have run (none: no limit), `stop` turns true (checked
// before each frame), or a frame does not run; returns that frame's status, else kRan.
FrameStatus RunFrames(FrameLoop& loop, std::optional<std::int64_t> frames,
                      const std::atomic<bool>* stop = nullptr);

}  // namespace hd
