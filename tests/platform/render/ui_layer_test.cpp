// A steady interface at full render scale: drawn once into its layer when it has held still
// for a few frames and blended from there on later frames, looking as it did; one that
// changes is drawn afresh on the frame it changes, and one that changes on every frame, or
// pauses only briefly between changes, never pays for the layer.
#include <gtest/gtest.h>

#include "offscreen_frames.h"
#include "platform/core/game_object.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace hd {
namespace {

using json = nlohmann::json;

constexpr glm::ivec2 kSize{320, 240};

// An unlit red box on grey; a blue panel with square corners on whole pixels, and outlined
// text well away from it, in the top right corner.
json Scene() {
  const json panel = testing::UiBox("Panel", {20, 20}, {100, 60},
                                    {{"type", "Image"}, {"color", {0.1, 0.2, 0.9, 1}}});
  const json label = testing::UiBox("Label", {180, 10}, {130, 50},
                                    {{"type", "Text"},
                                     {"text", "DASH"},
                                     {"fontSize", 40},
                                     {"color", {1, 1, 1, 1}},
                                     {"outline", {0.2, 0.1, 0.05, 1}},
                                     {"outlineWidth", 3}});
  return testing::BoxOnGrey(kSize, {panel, label});
}

class UiLayerFrames : public testing::OffscreenFrames {
 protected:
  UiLayerFrames() : OffscreenFrames(kSize) {}
  void SetUp() override { Open(Scene(), "ui layer"); }
  std::int64_t Triangles() const { return renderer.lastFrameStats().triangles; }
  static bool InText(int x, int y) { return x >= 170 && y < 70; }
  // Pixels of the text's corner darker than the grey behind it: the outline.
  int Dark(const std::vector<unsigned char>& px) const {
    int n = 0;
    for (int y = 0; y < 70; ++y)
      for (int x = 170; x < kSize.x; ++x) n += At(px, x, y).x < 80;
    return n;
  }
  // Frames with nothing changing until the layer is filled; returns the filling frame.
  std::vector<unsigned char> Settle() {
    std::vector<unsigned char> px;
    for (int i = 0; i < Renderer::kSteadyInterfaceFrames; ++i) px = Frame();
    return px;
  }
  void SetPanel(glm::vec4 c) {
    engine.FindByPath("Canvas/Panel")->GetComponent<Image>()->SetColor(c);
  }
  // The panel and the text after it, so that nothing at the end of the interface holds still.
  void SetAll(glm::vec4 c) {
    SetPanel(c);
    engine.FindByPath("Canvas/Label")->GetComponent<Text>()->SetColor(glm::vec4(1, 1, c.x, 1));
  }
};

TEST_F(UiLayerFrames, ASteadyInterfaceLooksTheSameFromItsLayerForLessWork) {
  const auto drawn = Frame();  // new: straight over the scene
  const std::int64_t drawn_triangles = Triangles();
  const auto filled = Settle();  // steady: into the layer, then blended
  const auto steady = Frame();
  const std::int64_t steady_triangles = Triangles();
  EXPECT_EQ(steady, filled) << "the layer is kept";
  EXPECT_LT(steady_triangles * 2, drawn_triangles) << "a few rectangles instead of every glyph";
  int differs = 0;
  for (int y = 0; y < kSize.y; ++y)
    for (int x = 0; x < kSize.x; ++x)
      if (!InText(x, y)) differs += At(drawn, x, y) != At(steady, x, y);
  EXPECT_EQ(differs, 0) << "the scene and the panel";
  EXPECT_GT(At(steady, 60, 50).z, 200) << "the panel";
  // Glyph edges may fall a little differently where the target has several samples a
  // pixel and the layer one, but the text is all there.
  EXPECT_GT(Dark(steady), 200);
  EXPECT_NEAR(Dark(steady), Dark(drawn), Dark(drawn) / 10);
}

TEST_F(UiLayerFrames, AChangeShowsOnTheFrameItHappensAndStaysAfter) {
  Frame();
  Settle();
  ASSERT_GT(At(Frame(), 60, 50).z, 200);
  const std::int64_t steady_triangles = Triangles();
  SetPanel({0.1f, 0.9f, 0.1f, 1.0f});
  const auto changed = Frame();
  EXPECT_GT(At(changed, 60, 50).y, 200) << "green at once";
  EXPECT_LT(At(changed, 60, 50).z, 60);
  for (int i = 0; i <= Renderer::kSteadyInterfaceFrames; ++i) {
    const auto later = Frame();
    EXPECT_EQ(At(later, 60, 50), At(changed, 60, 50)) << "frame " << i;
  }
  EXPECT_EQ(Triangles(), steady_triangles) << "from the refilled layer";
}

TEST_F(UiLayerFrames, AnInterfaceThatChangesOnEveryFrameIsDrawnStraightEachTime) {
  const glm::vec4 colors[] = {{0.1f, 0.9f, 0.1f, 1.0f}, {0.9f, 0.9f, 0.1f, 1.0f}};
  Frame();
  const std::int64_t drawn_triangles = Triangles();
  for (int i = 0; i < 6; ++i) {
    SetAll(colors[i % 2]);
    const auto px = Frame();
    EXPECT_EQ(Triangles(), drawn_triangles) << "no layer drawn or blended, frame " << i;
    EXPECT_EQ(At(px, 60, 50).x > 200, i % 2 == 1) << "frame " << i;
  }
}

TEST_F(UiLayerFrames, AnInterfaceThatPausesBrieflyBetweenChangesIsDrawnStraightEachTime) {
  // A bar that moves on most frames: a pause shorter than the steady frames is not worth a
  // layer that the next change throws away.
  const glm::vec4 colors[] = {{0.1f, 0.9f, 0.1f, 1.0f}, {0.9f, 0.9f, 0.1f, 1.0f}};
  Frame();
  const std::int64_t drawn_triangles = Triangles();
  int changes = 0;
  std::vector<unsigned char> px;
  for (int pause = 1; pause < Renderer::kSteadyInterfaceFrames; ++pause) {
    for (int n = 0; n < 3; ++n, ++changes) {
      SetAll(colors[changes % 2]);
      for (int i = 0; i <= pause; ++i) {
        px = Frame();
        EXPECT_EQ(Triangles(), drawn_triangles)
            << "no layer drawn or blended, pause " << pause << ", frame " << i;
        EXPECT_EQ(At(px, 60, 50).x > 200, changes % 2 == 1) << "pause " << pause;
      }
    }
  }
  // Held still long enough, it does go into the layer.
  const auto last = At(px, 60, 50);
  Settle();
  EXPECT_NE(Triangles(), drawn_triangles) << "filled";
  px = Frame();
  EXPECT_LT(Triangles() * 2, drawn_triangles) << "blended from the layer";
  EXPECT_EQ(At(px, 60, 50), last) << "showing the last change";
}

TEST_F(UiLayerFrames, OnlyWhatComesBeforeASteadyEndIsDrawnAfresh) {
  // The panel changes on every frame; the text drawn after it holds still, goes into the
  // layer and is blended over the freshly drawn panel.
  const glm::vec4 colors[] = {{0.1f, 0.9f, 0.1f, 1.0f}, {0.9f, 0.9f, 0.1f, 1.0f}};
  const auto drawn = Frame();
  const std::int64_t drawn_triangles = Triangles();
  for (int i = 0; i < Renderer::kSteadyInterfaceFrames + 4; ++i) {
    SetPanel(colors[i % 2]);
    const auto px = Frame();
    EXPECT_EQ(At(px, 60, 50).x > 200, i % 2 == 1) << "the panel at once, frame " << i;
    EXPECT_NEAR(Dark(px), Dark(drawn), Dark(drawn) / 10) << "the text, frame " << i;
    if (i > Renderer::kSteadyInterfaceFrames) {
      EXPECT_LT(Triangles() * 2, drawn_triangles) << "the text from the layer, frame " << i;
    }
  }
}

}  // namespace
}  // namespace hd
