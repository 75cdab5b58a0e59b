// The headless driver: how many frames it runs, and what ends it.
#include "platform/backend/headless/headless_loop.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/core/engine.h"

namespace hd {
namespace {

TEST(RunFrames, RunsToTheLimitOrTheStopRequestOrTheFirstFrameThatDoesNotRun) {
  struct Case {
    const char* label;
    std::optional<std::int64_t> limit;
    int stop_after;  // before-step calls until the stop flag is raised (0: never)
    int refuse_at;   // the before-step call that refuses (0: never)
    FrameStatus status;
    std::int64_t frames;
  };
  const Case cases[] = {
      {"limit", 3, 0, 0, FrameStatus::kRan, 3},
      {"zero frames", 0, 0, 0, FrameStatus::kRan, 0},
      {"stop request", std::nullopt, 4, 0, FrameStatus::kRan, 4},
      {"stop before the limit", 10, 2, 0, FrameStatus::kRan, 2},
      {"refused", std::nullopt, 0, 2, FrameStatus::kStopped, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Engine engine;
    std::atomic<bool> stop{false};
    int calls = 0;
    FrameLoop loop(engine, {.before_step = [&] {
                     ++calls;
                     if (calls == c.stop_after) stop = true;
                     return calls != c.refuse_at;
                   }});
    EXPECT_EQ(RunFrames(loop, c.limit, &stop), c.status);
    EXPECT_EQ(loop.frames(), c.frames);
    EXPECT_EQ(engine.frameCount(), c.frames);
  }
}

}  // namespace
}  // namespace hd
