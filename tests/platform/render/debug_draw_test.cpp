// The engine's debug drawing: wire boxes as lines, and which behaviours get the step.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/render/debug_draw.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace hd {
namespace {

// Checks a list of debug lines filled by hand, then one filled from a running scene. The first
// test takes a box apart into the direction and end points of its edges. The second loads three
// objects with the same drawing behaviour and counts lines before and after an engine step,
// because collecting depends on which behaviours have started.
TEST(DebugDraw, WireBoxIsTheTwelveEdgesInTheCurrentColour) {
  DebugDraw draw;
  draw.SetColor({1, 0, 0, 1});
  draw.WireBox({1, 2, 3}, {2, 4, 6});
  ASSERT_EQ(draw.lines().size(), 12u);
  std::set<std::pair<float, float>> x_spans;
  for (const auto& l : draw.lines()) {
    EXPECT_EQ(l.color, glm::vec4(1, 0, 0, 1));
    const glm::vec3 d = glm::abs(l.to - l.from);
    // Each edge runs along exactly one axis, over the box's full size on it.
    const int axes = (d.x > 0) + (d.y > 0) + (d.z > 0);
    EXPECT_EQ(axes, 1);
    EXPECT_TRUE(d.x == 2 || d.y == 4 || d.z == 6);
    for (const glm::vec3& p : {l.from, l.to}) {
      // The second argument is the full size about the centre: on x, centre 1 and size 2 put the
      // faces at 0 and 2.
      EXPECT_TRUE(p.x == 0 || p.x == 2);
      EXPECT_TRUE(p.y == 0 || p.y == 4);
      EXPECT_TRUE(p.z == 0 || p.z == 6);
    }
  }
  // Clear also puts the colour back to opaque white, so the red set above does not carry over.
  draw.Clear();
  EXPECT_TRUE(draw.lines().empty());
  EXPECT_EQ(draw.color(), glm::vec4(1.0f));
}

class Drawer : public Behaviour {
 public:
  // Adds one line per call, so the number of lines tells how many behaviours were asked.
  void OnDebugDraw(DebugDraw& draw) override { draw.AddLine({0, 0, 0}, {1, 0, 0}); }
};

TEST(DebugDraw, CollectsFromStartedEnabledBehavioursOnActiveObjects) {
  TypeRegistry::Global().Register<Drawer>("Drawer");
  Engine engine;
  engine.LoadSceneFromJson(
      {{"objects",
        {{{"name", "On"}, {"components", {{{"type", "Drawer"}}}}},
         {{"name", "Off"}, {"components", {{{"type", "Drawer"}, {"enabled", false}}}}},
         {{"name", "Hidden"}, {"active", false}, {"components", {{{"type", "Drawer"}}}}}}}},
      "draw.json");
  DebugDraw draw;
  draw.AddLine({5, 5, 5}, {6, 6, 6});  // last frame's line goes
  CollectDebugDraw(engine, draw);
  EXPECT_TRUE(draw.lines().empty()) << "nothing has started before the first frame";
  engine.Step();
  CollectDebugDraw(engine, draw);
  EXPECT_EQ(draw.lines().size(), 1u);
}

}  // namespace
}  // namespace hd
