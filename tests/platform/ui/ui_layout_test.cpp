// Layout of interface rectangles: anchors, pivots, stretching, and the canvas scale that
// keeps a portrait reference layout on screens of other shapes.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_rect.h"
#include "platform/window/presentation.h"

namespace hd {
namespace {

// Each row works on the parent rectangle x 100, y 200, width 1000, height 2000, with y growing
// downwards. For the centred row the anchors meet at (600, 1200), and the origin of one half moves
// the corner back by half the size, so 600 - 100 = 500 and 1200 - 50 = 1150.
TEST(UiRectTest, PlacesByAnchorPivotAndSize) {
  const glm::vec4 parent(100, 200, 1000, 2000);
  struct Case {
    const char* what;
    // Anchors are fractions of the parent and origin is a fraction of the rectangle itself, while
    // pos and size are in units. The size is added to the span between the anchors: with anchors 0
    // to 1 a width of -100 means 1000 - 100 = 900.
    glm::vec2 amin, amax, origin, pos, size;
    // The order is x, y, width, height. In the collapsing row the width -5 becomes 0 before the
    // origin is applied, so x is exactly 600 and not 602.5.
    glm::vec4 expected;
  };
  const Case cases[] = {
      {"centred",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {200, 100},
       {500, 1150, 200, 100}},
      {"offset down",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {10, 50},
       {200, 100},
       {510, 1200, 200, 100}},
      {"top left corner", {0, 0}, {0, 0}, {0, 0}, {20, 30}, {200, 100}, {120, 230, 200, 100}},
      {"bottom right corner",
       {1, 1},
       {1, 1},
       {1, 1},
       {-20, -30},
       {200, 100},
       {880, 2070, 200, 100}},
      {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 200, 1000, 2000}},
      {"stretched with margins",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {-100, -200},
       {150, 300, 900, 1800}},
      {"bar along the bottom", {0, 1}, {1, 1}, {0.5f, 1}, {0, -50}, {0, 80}, {100, 2070, 1000, 80}},
      {"negative size collapses",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {-5, 10},
       {600, 1195, 0, 10}},
  };
  for (const auto& c : cases) {
    UiRect r;
    r.anchorTopLeft = c.amin;
    r.anchorBottomRight = c.amax;
    r.origin = c.origin;
    r.position = c.pos;
    r.size = c.size;
    const glm::vec4 got = r.Place(parent);
    // Checking each component on its own lets a failure name the row and the index that is off.
    for (int i = 0; i < 4; ++i)
      EXPECT_FLOAT_EQ(got[i], c.expected[i]) << c.what << " [" << i << "]";
  }
}

TEST(CanvasTest, ScaleKeepsTheWholeReferenceVisible) {
  Canvas c;
  EXPECT_FLOAT_EQ(c.ScaleFor(540, 960), 0.5f);
  EXPECT_FLOAT_EQ(c.ScaleFor(1080, 1920), 1.0f);
  EXPECT_FLOAT_EQ(c.ScaleFor(1080, 960), 0.5f);  // a wide window: height decides
  EXPECT_FLOAT_EQ(c.ScaleFor(540, 1920), 0.5f);  // a tall one: width decides
  EXPECT_GT(c.ScaleFor(0, 0), 0.0f);             // a minimised window divides by nothing
}

class UiLayoutTest : public ::testing::Test {
 protected:
  // The types have to be registered before the scene loads, because the scene names its components
  // by their type strings.
  void SetUp() override {
    RegisterPresentationTypes();
    // Back is listed first but has the higher order, so the file order and the canvas order
    // disagree and the test can tell which one is used. Off is inactive and has to be absent from
    // the layout.
    engine.LoadSceneFromJson(
        {{"objects",
          {{{"name", "Back"},
            {"components", {{{"type", "Canvas"}, {"order", 1}}}},
            {"children",
             {{{"name", "Bar"},
               {"components",
                {{{"type", "UiRect"},
                  {"anchorTopLeft", {0, 1}},
                  {"anchorBottomRight", {1, 1}},
                  {"origin", {0.5, 1}},
                  {"size", {0, 100}}}}},
               {"children",
                {{{"name", "Icon"},
                  {"components",
                   {{{"type", "UiRect"},
                     {"anchorTopLeft", {0, 0}},
                     {"anchorBottomRight", {0, 0}},
                     {"origin", {0, 0}},
                     {"size", {50, 50}}}}}}}}},
              {{"name", "Off"}, {"active", false}}}}},
           {{"name", "Front"}, {"components", {{{"type", "Canvas"}, {"order", 0}}}}}}}},
        "layout scene");
  }
  Engine engine;
};

// At 540 by 960 the canvas scale is 0.5, so the bar's 100 units become 50 pixels and its top edge
// lies at 960 - 50 = 910. The icon sits in the bar's top left corner with 50 * 0.5 = 25 pixels a
// side.
TEST_F(UiLayoutTest, ChildrenFollowTheirParentsAndCanvasesTheirOrder) {
  const auto layout = LayoutUi(engine, {540.0f, 960.0f});
  std::vector<std::string> names;
  for (const auto& e : layout) names.push_back(e.object->name());
  // The canvases are entries too, although they have no UiRect. A parent comes before its
  // children, and the whole Front canvas comes before Back because 0 is less than 1.
  EXPECT_EQ(names, (std::vector<std::string>{"Front", "Back", "Bar", "Icon"}));
  const UiElement* icon = FindElement(layout, engine.FindByPath("Back/Bar/Icon"));
  // The assertion ends the test here on a missing entry, since the next line reads through the
  // pointer.
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->rect, glm::vec4(0, 910, 25, 25));
  // A window twice as wide keeps the bar along the whole bottom edge.
  const auto wide = LayoutUi(engine, {1080.0f, 960.0f});
  // The height still limits the scale to 0.5, so the bar stays 50 pixels high while its stretched
  // anchors widen it to the full 1080.
  EXPECT_EQ(FindElement(wide, engine.FindByPath("Back/Bar"))->rect, glm::vec4(0, 910, 1080, 50));
}

TEST(UiWidgetTest, FillAmountAndSliderValueStayInRange) {
  Image img;
  // NaN compares false with everything, so a stored NaN would fail both range checks below. The
  // setter therefore has to turn it into some number from 0 to 1.
  for (float f : {-1.0f, 0.0f, 0.25f, 1.0f, 3.0f, std::nanf("")}) {
    img.SetFillAmount(f);
    EXPECT_GE(img.fillAmount(), 0.0f) << f;
    EXPECT_LE(img.fillAmount(), 1.0f) << f;
  }
  img.SetFillAmount(0.76f);
  EXPECT_FLOAT_EQ(img.fillAmount(), 0.76f);
  RegisterPresentationTypes();
  Engine engine;
  // The value from scene data has to be limited as well, not just the one given to the setter: 3
  // loads as 1.
  engine.LoadSceneFromJson(
      {{"objects", {{{"name", "Bar"}, {"components", {{{"type", "Image"}, {"fillAmount", 3}}}}}}}},
      "bar");
  EXPECT_FLOAT_EQ(engine.FindByPath("Bar")->GetComponent<Image>()->fillAmount(), 1.0f);

  Slider s;
  // The limits are set before any value because SetValue clamps against them.
  s.minimum = -3.0f;
  s.maximum = 3.0f;
  s.SetValue(10.0f);
  EXPECT_FLOAT_EQ(s.value(), 3.0f);
  s.SetValue(-10.0f);
  EXPECT_FLOAT_EQ(s.value(), -3.0f);
  // The normalized value runs from the minimum to the maximum: -3 + 0.75 * 6 = 1.5.
  s.SetNormalized(0.75f);
  EXPECT_FLOAT_EQ(s.value(), 1.5f);
  EXPECT_FLOAT_EQ(s.normalized(), 0.75f);
}

// An argument offers both a text and a number, whichever form the scene used. The number 4 reads
// as the text "4" without decimals, and the text "2" reads as the number 2.
TEST(UiWidgetTest, ButtonArgumentReadsTextOrNumber) {
  RegisterPresentationTypes();
  Engine engine;
  engine.LoadSceneFromJson(
      {{"objects",
        {{{"name", "A"}, {"components", {{{"type", "Button"}, {"argument", "Play"}}}}},
         {{"name", "B"}, {"components", {{{"type", "Button"}, {"argument", 4}}}}},
         {{"name", "C"}, {"components", {{{"type", "Button"}, {"argument", "2"}}}}}}}},
      "args");
  auto arg = [&](const char* n) { return engine.FindByPath(n)->GetComponent<Button>()->argument; };
  EXPECT_EQ(arg("A").text, "Play");
  EXPECT_EQ(arg("B").text, "4");
  EXPECT_FLOAT_EQ(arg("B").number, 4.0f);
  EXPECT_FLOAT_EQ(arg("C").number, 2.0f);
  // A try block is used because the wording of the error is checked, not just that one is thrown.
  try {
    engine.LoadSceneFromJson(
        {{"objects", {{{"name", "D"}, {"components", {{{"type", "Button"}, {"argument", {1}}}}}}}}},
        "bad.json");
    ADD_FAILURE() << "accepted an array argument";
  } catch (const SceneError& e) {
    EXPECT_NE(std::string(e.what()).find("a string, a number or null"), std::string::npos)
        << e.what();
    // The second argument of LoadSceneFromJson has to turn up in the message, so that an author
    // can tell which scene is bad.
    EXPECT_NE(std::string(e.what()).find("bad.json"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace hd
