// The render scale: what the setting accepts, the automatic rule's moves, and frames drawn
// below full scale as a player sees them (the scene scaled, the interface sharp and current).
#include <gtest/gtest.h>

#include "offscreen_frames.h"
#include "platform/backend/desktop/desktop_loop.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/render_scale.h"
#include "platform/render/renderer.h"
#include "platform/ui/image.h"
#include "platform/window/presentation.h"

namespace hd {
namespace {

using json = nlohmann::json;

struct ParseCase {
  const char* text;
  bool ok;
  RenderScale scale;
  const char* error;
};

TEST(RenderScaleParse, AcceptsAutoAndScalesFromHalfToOne) {
  const ParseCase cases[] = {
      {"auto", true, {.automatic = true}, ""},
      {"1", true, {.fixed = 1.0f}, ""},
      {"1.0", true, {.fixed = 1.0f}, ""},
      {"0.5", true, {.fixed = 0.5f}, ""},
      {"0.75", true, {.fixed = 0.75f}, ""},
      {"0.49", false, {}, "0.49 is outside 0.5 to 1.0"},
      {"1.01", false, {}, "1.01 is outside 0.5 to 1.0"},
      {"-1", false, {}, "outside"},
      {"", false, {}, "'' is not \"auto\" or a number"},
      {"Auto", false, {}, "'Auto' is not"},
      {"0.5x", false, {}, "'0.5x' is not"},
      {"nan", false, {}, "is not"},
      {"inf", false, {}, "is not"},
  };
  for (const ParseCase& c : cases) {
    std::string error;
    const auto got = ParseRenderScale(c.text, &error);
    EXPECT_EQ(got.has_value(), c.ok) << c.text;
    if (c.ok && got) {
      EXPECT_EQ(*got, c.scale) << c.text;
      EXPECT_EQ(error, "") << c.text;
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
  }
  EXPECT_EQ(RenderScaleName({.automatic = true}), "auto");
  EXPECT_EQ(RenderScaleName({.fixed = 0.75f}), "0.75");
}

// Frames of a scene whose cost grows with the pixels: `full` seconds at scale 1.
double CostAt(float scale, double full) {
  return full * static_cast<double>(scale * scale);
}

constexpr double kBudget = 1.0 / 60.0;

// Feeds `frames` frames of a scene costing `full` at scale 1 (or of fixed `paced` length
// when the display paces them), returns the scale after.
float Feed(AutoRenderScale& rule, int frames, double full, double paced = 0.0) {
  for (int i = 0; i < frames; ++i) {
    const double work = CostAt(rule.scale(), full);
    rule.Note(paced > 0.0 ? std::max(work, paced) : work);
  }
  return rule.scale();
}

TEST(AutoRenderScaleTest, StaysAtFullScaleWhileFramesFit) {
  AutoRenderScale rule(kBudget);
  EXPECT_EQ(Feed(rule, 2000, kBudget * 0.9), 1.0f);
}

TEST(AutoRenderScaleTest, LowersStepByStepWhileFramesRunLongAndNeverBelowHalf) {
  const int w = AutoRenderScale::kWindow;
  // Twice the budget at full scale: 1.53 of it at 0.875, 1.13 at 0.75 (within the slack).
  AutoRenderScale rule(kBudget);
  EXPECT_EQ(Feed(rule, w - 1, 2 * kBudget), 1.0f) << "judged only once a window is full";
  EXPECT_EQ(Feed(rule, 1, 2 * kBudget), 0.875f);
  EXPECT_EQ(Feed(rule, w, 2 * kBudget), 0.75f);
  EXPECT_EQ(Feed(rule, 5 * w, 2 * kBudget), 0.75f);
  // Five times the budget: still long at 0.5, which is as low as it goes.
  AutoRenderScale heavy(kBudget);
  EXPECT_EQ(Feed(heavy, 100 * w, 5 * kBudget), 0.5f);
}

TEST(AutoRenderScaleTest, RisesOnlyWithRoomToSpareAtTheLargerScale) {
  const int w = AutoRenderScale::kWindow;
  AutoRenderScale rule(kBudget);
  ASSERT_EQ(Feed(rule, 10 * w, 3 * kBudget), 0.5f) << "0.625 would cost 1.17 of the budget";
  // Lighter: 0.5 costs 0.3 of the budget, 0.625 0.47, 0.75 0.68, 0.875 0.92, 1.0 1.2.
  EXPECT_EQ(Feed(rule, w, 1.2 * kBudget), 0.625f);
  EXPECT_EQ(Feed(rule, w, 1.2 * kBudget), 0.75f);
  EXPECT_EQ(Feed(rule, w, 1.2 * kBudget), 0.75f) << "0.875 leaves less than a fifth";
  // Later tries find that 0.875 fits and 1.0 does not; they never go below where it fits.
  int frames_at_full = 0, frames_below = 0;
  for (int i = 0; i < 5000; ++i) {
    Feed(rule, 1, 1.2 * kBudget);
    frames_at_full += rule.scale() == 1.0f;
    frames_below += rule.scale() < 0.75f;
  }
  EXPECT_EQ(frames_below, 0);
  EXPECT_GT(frames_at_full, 0);
  EXPECT_LE(frames_at_full, 5 * w) << "each try at full scale lasts one window, and they thin out";
}

TEST(AutoRenderScaleTest, APausedOrLoadingGapIsNotAFrame) {
  AutoRenderScale rule(kBudget);
  for (int i = 0; i < 10 * AutoRenderScale::kWindow; ++i) rule.Note(AutoRenderScale::kGap * 2);
  rule.Note(0.0);
  rule.Note(-1.0);
  EXPECT_EQ(rule.scale(), 1.0f);
}

TEST(AutoRenderScaleTest, UnderAPacingDisplayTriesUpAndBacksOffWhenTheTryRunsLong) {
  const int w = AutoRenderScale::kWindow;
  const int first = AutoRenderScale::kFirstTryAfter;
  // Vsync holds every frame to at least the budget, so frames never show spare room.
  AutoRenderScale rule(kBudget);
  ASSERT_EQ(Feed(rule, 3 * w, 1.6 * kBudget, kBudget), 0.75f);
  // The scene gets lighter: each try holds, and the next comes as soon.
  EXPECT_EQ(Feed(rule, first, 0.9 * kBudget, kBudget), 0.875f);
  EXPECT_EQ(Feed(rule, first + w, 0.9 * kBudget, kBudget), 1.0f);

  // A scene that fits only at 0.75: each try runs long and comes back, later each time.
  AutoRenderScale stuck(kBudget);
  ASSERT_EQ(Feed(stuck, 3 * w, 1.6 * kBudget, kBudget), 0.75f);
  std::vector<int> waits;  // frames at 0.75 before each try
  int since = 0;
  for (int i = 0; i < 20000 && waits.size() < 3; ++i) {
    const float before = stuck.scale();
    Feed(stuck, 1, 1.6 * kBudget, kBudget);
    EXPECT_GE(stuck.scale(), 0.75f);
    if (stuck.scale() > before) {
      waits.push_back(since);
      since = 0;
    } else if (stuck.scale() == 0.75f) {
      ++since;
    }
  }
  ASSERT_EQ(waits.size(), 3u);
  EXPECT_GE(waits[0], first - 3 * w);
  EXPECT_GT(waits[1], waits[0] * 3 / 2);
  EXPECT_GT(waits[2], waits[1] * 3 / 2);
}

// An unlit red box on grey, and an opaque blue panel with square corners over part of it.
json Scene() {
  return testing::BoxOnGrey({160, 120},
                            {testing::UiBox("Panel", {20, 20}, {60, 40},
                                            {{"type", "Image"}, {"color", {0.1, 0.2, 0.9, 1}}})});
}

class ScaledFrames : public testing::OffscreenFrames {
 protected:
  static constexpr glm::ivec2 kSize{160, 120};
  ScaledFrames() : OffscreenFrames(kSize) {}
  void SetUp() override { Open(Scene(), "scaled"); }
  std::vector<unsigned char> Frame(float scale) {
    renderer.SetRenderScale({.fixed = scale});
    return OffscreenFrames::Frame();
  }
};

TEST_F(ScaledFrames, TheSceneIsScaledAndTheInterfaceStaysSharp) {
  const auto full = Frame(1.0f);
  EXPECT_EQ(renderer.renderScale(), 1.0f);
  const auto half = Frame(0.5f);
  EXPECT_EQ(renderer.renderScale(), 0.5f);
  const glm::ivec3 blue = At(full, 50, 40);
  ASSERT_GT(blue.z, 200) << "the panel";
  int scene_differs = 0, panel_differs = 0, red = 0;
  for (int y = 0; y < kSize.y; ++y) {
    for (int x = 0; x < kSize.x; ++x) {
      const bool in_panel = x >= 20 && x < 80 && y >= 20 && y < 60;
      const bool differs = At(full, x, y) != At(half, x, y);
      (in_panel ? panel_differs : scene_differs) += differs;
      red += At(half, x, y).x > 200 && At(half, x, y).y < 60;
    }
  }
  EXPECT_EQ(panel_differs, 0) << "the panel is drawn at full resolution either way";
  EXPECT_GT(scene_differs, 20) << "the box's edges come from a quarter of the pixels";
  EXPECT_GT(red, 500) << "the box is drawn";
  // The panel's square edges stay a single pixel step from the scene behind them.
  for (int y = 25; y < 55; y += 5) {
    EXPECT_EQ(At(half, 20, y), blue) << "inside the left edge, row " << y;
    EXPECT_EQ(At(half, 79, y), blue) << "inside the right edge, row " << y;
    EXPECT_NE(At(half, 19, y), blue) << "outside the left edge, row " << y;
    EXPECT_NE(At(half, 80, y), blue) << "outside the right edge, row " << y;
  }
}

TEST_F(ScaledFrames, AnInterfaceChangeShowsInTheNextScaledFrame) {
  // Settled: the interface is in its layer, blended over the stretched scene.
  for (int i = 0; i <= Renderer::kSteadyInterfaceFrames; ++i) Frame(0.5f);
  const auto before = Frame(0.5f);
  const std::int64_t steady_draws = renderer.lastFrameStats().draws;
  EXPECT_GT(At(before, 50, 40).z, 200);
  engine.FindByPath("Canvas/Panel")->GetComponent<Image>()->SetColor({0.1f, 0.9f, 0.1f, 1.0f});
  const auto after = Frame(0.5f);
  EXPECT_GT(At(after, 50, 40).y, 200) << "green now";
  EXPECT_LT(At(after, 50, 40).z, 60);
  for (int i = 1; i <= Renderer::kSteadyInterfaceFrames; ++i) {
    const auto same = Frame(0.5f);
    EXPECT_EQ(At(same, 50, 40), At(after, 50, 40)) << "frame " << i;
    if (i == Renderer::kSteadyInterfaceFrames) {
      EXPECT_GT(renderer.lastFrameStats().draws, steady_draws) << "the layer drawn again";
    }
  }
  const auto settled = Frame(0.5f);
  EXPECT_EQ(renderer.lastFrameStats().draws, steady_draws) << "and blended from there";
  EXPECT_EQ(At(settled, 50, 40), At(after, 50, 40));
}

TEST(ScaledScreenshots, TakeTheScaleTheyAreGivenAndFullScaleByDefault) {
  RegisterPresentationTypes();
  Engine engine;
  engine.LoadSceneFromJson(Scene(), "scaled");
  const glm::ivec2 size{160, 120};
  std::vector<unsigned char> full, half, again;
  std::string error;
  if (!RenderOffscreen(engine, 1, size, &full, &error)) GTEST_SKIP() << error;
  ASSERT_TRUE(RenderOffscreen(engine, 1, size, &half, &error, nullptr, {.fixed = 0.5f})) << error;
  ASSERT_TRUE(RenderOffscreen(engine, 1, size, &again, &error)) << error;
  EXPECT_NE(full, half);
  EXPECT_EQ(full, again) << "the same frame each time";
}

}  // namespace
}  // namespace hd
