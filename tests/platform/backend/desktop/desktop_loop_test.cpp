// The windowed loop and the frame benchmark on a real display (run under xvfb-run); skipped
// where there is none.
#include <cstdio>

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/ui/slider.h"
#include "platform/window/presentation.h"
#include "platform/backend/desktop/desktop_loop.h"

// SDL keeps one desktop-bus connection per process on X11 (screensaver inhibition) and the
// bus library's allocation for it shows as a leak at exit; it is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

namespace hd {
namespace {

nlohmann::json Scene() {
  using json = nlohmann::json;
  const json slider = {{"type", "Slider"}, {"minimum", -1}, {"maximum", 1}};
  const json steer = {
      {"name", "Steer"},
      {"components", json::array({{{"type", "UiRect"}, {"size", {800, 100}}}, slider})}};
  const json canvas = {{"name", "Canvas"},
                       {"components", json::array({{{"type", "Canvas"}}})},
                       {"children", json::array({steer})}};
  const json cam = {{"name", "Cam"},
                    {"position", {0, 1, -5}},
                    {"components", json::array({{{"type", "Camera"}}})}};
  const json cube = {{"name", "Cube"},
                     {"components", json::array({{{"type", "MeshRenderer"}, {"mesh", "box"}}})}};
  return {{"objects", json::array({cam, cube, canvas})}};
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display; run under xvfb-run -a";
    RegisterPresentationTypes();
    engine.LoadSceneFromJson(Scene(), "window scene");
  }
  Engine engine{EngineOptions{.headless = false}};
};

TEST_F(WindowTest, RunsFramesInRealTimeAndPlaysTheScript) {
  WindowOptions options;
  options.frames = 40;
  options.vsync = false;
  options.script = InputScript::Parse("at 0 slider Canvas/Steer 0.5\n", "window.script");
  EXPECT_EQ(RunWindowed(engine, options), 0);
  EXPECT_EQ(engine.frameCount(), 40);
  EXPECT_GT(engine.time(), 0.0);
  EXPECT_NEAR(engine.FindByPath("Canvas/Steer")->GetComponent<Slider>()->value(), 0.5f, 0.01f);
}

// Both ways a player ends the game from outside the frame: closing the window (SDL's quit
// event) and a signal (the flag its handler sets). Either, already there when the run starts,
// ends it before its first frame with status 0; the frame limit only keeps a failure short.
TEST_F(WindowTest, ClosingTheWindowOrAStopSignalEndsTheRunCleanly) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  for (const bool by_signal : {false, true}) {
    SCOPED_TRACE(by_signal ? "stop flag" : "quit event");
    std::atomic<bool> stop{by_signal};
    if (!by_signal) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      ASSERT_EQ(SDL_PushEvent(&quit), 1) << SDL_GetError();
    }
    WindowOptions options;
    options.vsync = false;
    options.frames = 300;
    options.stop = &stop;
    const std::int64_t before = engine.frameCount();
    EXPECT_EQ(RunWindowed(engine, options), 0);
    EXPECT_EQ(engine.frameCount(), before);
  }
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(WindowTest, AFailingScriptEndsTheRunWithStatusTwo) {
  WindowOptions options;
  options.frames = 10;
  options.script = InputScript::Parse("at 0 click Canvas/Missing\n", "window.script");
  EXPECT_EQ(RunWindowed(engine, options), 2);
}

TEST_F(WindowTest, BenchmarkPrintsBothFrameTimesAndTheirRatio) {
  std::ostringstream out;
  EXPECT_EQ(RunFrameBenchmark(engine, 20, out), 0);
  const std::string text = out.str();
  EXPECT_NE(text.find("game scene: "), std::string::npos) << text;
  EXPECT_NE(text.find("clear only: "), std::string::npos) << text;
  EXPECT_NE(text.find("ratio: "), std::string::npos) << text;
  EXPECT_NE(text.find("median of the blocks' ratios, spread "), std::string::npos) << text;
  EXPECT_NE(text.find("in 2 blocks of 10"), std::string::npos) << text;
  EXPECT_NE(text.find("render scale: 1,"), std::string::npos) << text;
  // What the framebuffer has, whatever was asked.
  EXPECT_NE(text.find(", samples "), std::string::npos) << text;
  EXPECT_NE(text.find("(asked for 4)"), std::string::npos) << text;
  const std::size_t per = text.find("per game frame: ");
  ASSERT_NE(per, std::string::npos) << text;
  double draws = 0.0, triangles = 0.0;
  ASSERT_EQ(std::sscanf(text.c_str() + per, "per game frame: %lf draws, %lf triangles", &draws,
                        &triangles),
            2)
      << text;
  EXPECT_GT(draws, 0.0);
  EXPECT_GT(triangles, 0.0);
}

// A script is played out before the timing starts, so the timed frames show what it led to;
// one whose input cannot be applied ends the benchmark with status 2, naming the line.
TEST_F(WindowTest, BenchmarkTimesTheSceneAfterItsScript) {
  WindowOptions options;
  options.script = InputScript::Parse("at 0.5 slider Canvas/Steer 0.75\n", "bench.script");
  std::ostringstream out;
  EXPECT_EQ(RunFrameBenchmark(engine, 10, out, options), 0);
  EXPECT_NEAR(engine.FindByPath("Canvas/Steer")->GetComponent<Slider>()->value(), 0.75f, 0.01f);
  // Half a second of 1/60 s frames before the input, then the ten timed ones.
  EXPECT_GE(engine.frameCount(), 30 + 10);
  EXPECT_NE(out.str().find("scene: after the input script"), std::string::npos) << out.str();

  options.script = InputScript::Parse("at 0 click Canvas/Missing\n", "bench.script");
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunFrameBenchmark(engine, 10, out, options), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("bench.script"), std::string::npos);
}

}  // namespace
}  // namespace hd
