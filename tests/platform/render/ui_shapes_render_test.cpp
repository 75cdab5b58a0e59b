// The interface's drawn shapes as a person sees them: a star image is a five-pointed star
// (points filled, the hollows between them not), and an outline puts a dark edge around
// light text on a light panel.
#include <gtest/gtest.h>

#include "platform/backend/desktop/desktop_loop.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui_layout.h"
#include "platform/window/presentation.h"

namespace hd {
namespace {

using json = nlohmann::json;

// Renders one canvas offscreen for each test and samples the resulting RGBA bytes at points worked
// out from the interface layout. SetUp registers the types, loads the scene and fills the pixel
// buffer before a test body runs. A test then asks for an element's rectangle, laid out at the
// same size as the image, so layout coordinates index straight into the pixels. If rendering
// fails, the test is skipped with the reported error.
constexpr glm::ivec2 kSize{540, 960};

json Rect(glm::vec2 position, glm::vec2 size) {
  return {{"type", "UiRect"},
          {"anchorTopLeft", {0.5, 0.5}},
          {"anchorBottomRight", {0.5, 0.5}},
          {"origin", {0.5, 0.5}},
          {"position", {position.x, position.y}},
          {"size", {size.x, size.y}}};
}

json Scene() {
  const json page = {
      {"name", "Page"},
      {"components",
       {{{"type", "UiRect"}, {"anchorTopLeft", {0, 0}}, {"anchorBottomRight", {1, 1}}},
        {{"type", "Image"}, {"color", {0.95, 0.95, 0.9, 1}}}}}};
  const json star = {{"name", "Star"},
                     {"components",
                      {Rect({0, -500}, {400, 400}),
                       {{"type", "Image"}, {"color", {1, 0.8, 0.2, 1}}, {"shape", "star"}}}}};
  // The two labels differ only in name, height and outline colour, and shadows are off, so dark
  // pixels in one and not in the other can only come from the outline.
  auto label = [](const char* name, float y, json outline) {
    return json{{"name", name},
                {"components",
                 {Rect({0, y}, {900, 200}),
                  {{"type", "Text"},
                   {"text", "HHHH"},
                   {"fontSize", 150},
                   {"color", {1, 1, 1, 1}},
                   {"shadow", false},
                   {"outline", outline},
                   {"outlineWidth", 6}}}}};
  };
  const json canvas = {
      {"name", "Canvas"},
      {"components", {{{"type", "Canvas"}}}},
      {"children",
       {page, star, label("Plain", 100, {0, 0, 0, 0}), label("Edged", 500, {0.2, 0.1, 0.05, 1})}}};
  return {{"objects", {canvas}}};
}

class UiShapes : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPresentationTypes();
    engine.LoadSceneFromJson(Scene(), "ui shapes");
    std::string error;
    if (!RenderOffscreen(engine, 1, kSize, &rgba, &error)) GTEST_SKIP() << error;
  }
  // The vector holds x, y, width and height. A name that is not found gives an all-zero rectangle.
  glm::vec4 RectOf(const char* name) {
    const auto layout = LayoutUi(engine, glm::vec2(kSize));
    const UiElement* e = FindElement(layout, engine.FindByPath(std::string("Canvas/") + name));
    return e ? e->rect : glm::vec4(0);
  }
  glm::vec3 At(float x, float y) const {
    // Four bytes per pixel, rows of kSize.x: (10, 2) gives (2 * 540 + 10) * 4 = 4360. The point
    // must lie inside the image.
    const std::size_t i = (static_cast<std::size_t>(y) * kSize.x + static_cast<std::size_t>(x)) * 4;
    return glm::vec3(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.0f;
  }
  // Pixels in the rectangle darker than the page and the white text.
  int DarkPixels(glm::vec4 r) const {
    // Red alone is enough to tell them apart: the page has 0.95 and the text 1, but the outline
    // only 0.2.
    int dark = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.w); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.z); ++x)
        if (At(static_cast<float>(x), static_cast<float>(y)).r < 0.5f) ++dark;
    return dark;
  }

  Engine engine;
  std::vector<unsigned char> rgba;
};

TEST_F(UiShapes, AStarImageFillsItsPointsAndLeavesTheHollows) {
  const glm::vec4 r = RectOf("Star");
  // Catches the zero rectangle of a missing element before any pixel is sampled.
  ASSERT_GT(r.z, 100.0f);
  const glm::vec2 c(r.x + r.z / 2, r.y + r.w / 2);
  const glm::vec3 gold(1, 0.8f, 0.2f), page(0.95f, 0.95f, 0.9f);
  auto is = [&](glm::vec2 p, glm::vec3 colour) {
    // Gold and page lie about 0.72 apart, so one pixel cannot match both within 0.08.
    return glm::length(At(p.x, p.y) - colour) < 0.08f;
  };
  // y grows downwards, so subtracting a share of R moves towards the top point.
  const float R = r.w / 2;
  EXPECT_TRUE(is(c, gold)) << "centre";
  EXPECT_TRUE(is({c.x, c.y - 0.9f * R}, gold)) << "the top point";
  EXPECT_TRUE(is({c.x, c.y + 0.25f * R}, gold)) << "below the centre";
  EXPECT_TRUE(is({c.x, c.y + 0.8f * R}, page)) << "the hollow between the lower points";
  EXPECT_TRUE(is({r.x + 4, r.y + 4}, page)) << "a corner of the rectangle";
  EXPECT_TRUE(is({c.x - 0.6f * R, c.y - 0.6f * R}, page)) << "between the top and a side point";
}

TEST_F(UiShapes, AnOutlineDarkensTheEdgeOfLightTextOnAPalePanel) {
  EXPECT_EQ(DarkPixels(RectOf("Plain")), 0) << "white on pale: nothing dark to read by";
  EXPECT_GT(DarkPixels(RectOf("Edged")), 1000);
}

}  // namespace
}  // namespace hd
