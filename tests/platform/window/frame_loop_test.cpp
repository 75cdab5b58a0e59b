// The frame function: what one call does with a window (events, pause, size, presenting),
// with a clock (frames of wall time) and without (fixed frames), and how each kind of stop
// is reported.
#include "platform/window/frame_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/audio_output.h"
#include "platform/core/engine.h"
#include "platform/window/gl_window.h"
#include "tests/platform/profile/profile_test_util.h"

namespace hd {
namespace {

// A window without a screen, steered through its fields: a test sets size, away and open between
// frames and then reads the counters to see what the loop asked of it.
class FakeWindow : public GlWindow {
 public:
  glm::ivec2 DrawableSize() const override { return size; }
  void SetVsync(bool) override {}
  void Swap() override { ++swaps; }
  // The paused flag is written on every call, so it also goes back to false when the window
  // returns. A false return tells the loop to quit.
  bool PumpEvents(UiInput&, bool& paused) override {
    ++pumps;
    paused = away;
    return open;
  }
  // The timeout is recorded and not slept, so a paused frame costs the test no real time.
  void WaitForEvent(int timeout_ms) override { waits.push_back(timeout_ms); }
  void KeepResponsive() override {}

  glm::ivec2 size{300, 600};
  bool away = false;
  bool open = true;
  int swaps = 0;
  int pumps = 0;
  std::vector<int> waits;
};

TEST(FrameLoop, InAWindowFramesLastTheClocksTimeAndAPauseCountsForNothing) {
  Engine engine{EngineOptions{.headless = false}};
  FakeWindow window;
  double now = 10.0;
  // The clock reads the local variable by reference, so the test decides how much time passes. The
  // loop's first reading is the 10.0 at construction, which makes the first frame 10.05 - 10.0 =
  // 0.05 long.
  FrameLoop loop(engine, {.window = &window, .clock = [&] { return now; }});

  now = 10.05;
  ASSERT_EQ(loop.Frame(), FrameStatus::kRan);
  EXPECT_FLOAT_EQ(engine.deltaTime(), 0.05f);
  EXPECT_EQ(loop.ui().screen(), glm::vec2(300, 600));
  EXPECT_EQ(window.swaps, 1);

  window.away = true;
  now = 11.0;
  EXPECT_EQ(loop.Frame(), FrameStatus::kPaused);
  // A paused frame waits once for an event, for at most 100 ms, so the loop does not spin while
  // the window is away.
  EXPECT_EQ(window.waits, std::vector<int>{100});
  EXPECT_EQ(engine.frameCount(), 1);
  EXPECT_EQ(window.swaps, 1);

  window.away = false;
  window.size = {320, 640};  // resized while away
  // The paused frame moved the time base to 11.0, so this frame lasts 0.02. Measured from the last
  // frame that ran, it would be 0.97 and the game would jump.
  now = 11.02;
  ASSERT_EQ(loop.Frame(), FrameStatus::kRan);
  EXPECT_FLOAT_EQ(engine.deltaTime(), 0.02f) << "the pause is not game time";
  EXPECT_EQ(loop.ui().screen(), glm::vec2(320, 640));
  EXPECT_EQ(loop.frames(), 2);

  // Quitting is noticed before the step and the swap, so both counts stay at 2.
  window.open = false;
  EXPECT_EQ(loop.Frame(), FrameStatus::kQuit);
  EXPECT_EQ(engine.frameCount(), 2);
  EXPECT_EQ(window.swaps, 2);
}

TEST(FrameLoop, TheAudioPausesWhileTheWindowIsAway) {
  Engine engine{EngineOptions{.headless = false}};
  FakeWindow window;
  FrameLoop loop(engine, {.window = &window});
  ASSERT_EQ(loop.Frame(), FrameStatus::kRan);
  EXPECT_FALSE(engine.audio().Paused());
  window.away = true;
  EXPECT_EQ(loop.Frame(), FrameStatus::kPaused);
  EXPECT_TRUE(engine.audio().Paused());
  // A second paused frame has to leave the audio paused, which code that toggles on each paused
  // frame would get wrong.
  EXPECT_EQ(loop.Frame(), FrameStatus::kPaused);
  EXPECT_TRUE(engine.audio().Paused()) << "still away";
  window.away = false;
  ASSERT_EQ(loop.Frame(), FrameStatus::kRan);
  EXPECT_FALSE(engine.audio().Paused());
}

// A size of 0 by 0 means none was given and yields 540 by 960; any other size in the table becomes
// the screen as it is.
TEST(FrameLoop, WithoutAClockFramesAreFixedAndTheScreenIsTheGivenSize) {
  struct Case {
    glm::ivec2 size;
    glm::vec2 screen;
  };
  for (const Case& c : {Case{{0, 0}, {540, 960}}, Case{{200, 100}, {200, 100}}}) {
    Engine engine{EngineOptions{.headless = false}};
    FrameLoop loop(engine, {.size = c.size});
    for (int i = 0; i < 3; ++i) ASSERT_EQ(loop.Frame(), FrameStatus::kRan);
    EXPECT_EQ(loop.frames(), 3);
    EXPECT_FLOAT_EQ(engine.deltaTime(), 1.0f / 60.0f);
    // The first frame runs at time 0, so after three frames the time is two steps of 1/60 and not
    // three.
    EXPECT_NEAR(engine.time(), 2.0 / 60.0, 1e-9);
    EXPECT_EQ(loop.ui().screen(), c.screen);
  }
}

TEST(FrameLoop, StopsAreReportedAndNoStepRunsAfterThem) {
  {
    Engine engine;
    // The click is due at time 0 on a path that no object has, so the script fails in the first
    // frame, before the engine steps.
    FrameLoop loop(engine, {.script = InputScript::Parse("at 0 click Nowhere\n", "t.script")});
    EXPECT_EQ(loop.Frame(), FrameStatus::kScriptFailed);
    EXPECT_NE(loop.error().find("t.script:1"), std::string::npos) << loop.error();
    EXPECT_EQ(engine.frameCount(), 0);
  }
  {
    Engine engine;
    int calls = 0;
    // The callback returns false on its third call. It is asked before the step, so only two
    // frames have run when the loop stops.
    FrameLoop loop(engine, {.before_step = [&] { return ++calls < 3; }});
    EXPECT_EQ(loop.Frame(), FrameStatus::kRan);
    EXPECT_EQ(loop.Frame(), FrameStatus::kRan);
    EXPECT_EQ(loop.Frame(), FrameStatus::kStopped);
    EXPECT_EQ(engine.frameCount(), 2);
    EXPECT_EQ(loop.frames(), 2);
  }
  {
    Engine engine;
    engine.LoadScene(7);  // no such scene: the load at the end of the frame fails
    FrameLoop loop(engine, {});
    test::LogCapture log;
    EXPECT_EQ(loop.Frame(), FrameStatus::kEngineFailed);
    EXPECT_FALSE(loop.error().empty());
    // The loop passes on the engine's own failure text, and the frame in which the engine failed
    // is not counted.
    EXPECT_EQ(loop.error(), engine.failure());
    EXPECT_EQ(loop.frames(), 0);
  }
}

}  // namespace
}  // namespace hd
