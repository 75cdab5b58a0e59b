// The scenery spawner: copies never overlap and stay within the ball around the origin over
// many seeds, placing stops after 201 failures in a row, and the curves gate position and
// scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "octree/geometry.h"
#include "platform/render/debug_draw.h"
#include "platform/render/mesh_renderer.h"
#include "platform/core/transform.h"
#include "scenery/octree_seam.h"
#include "scenery/spawn_by_octree.h"
#include "scenery_fixture.h"

namespace hd::scenery {
namespace {

using testing::json;

// A curve with the same value at both ends, 0 and 1, so it gives v at any distance within the
// radius.
json Curve(float v) {
  return json::array({json::array({0, v}), json::array({1, v})});
}

// The tests load one spawner and let a single engine step do all the placing, then look at what is
// left under CubeRoot and in the engine as a whole.
class SpawnTest : public testing::SceneryTest {
 protected:
  // A unit box template (with optional scale and rotation) and one spawner.
  void LoadSpawner(json settings, json cube = json::object(), json spawner_pos = {0, 0, 0}) {
    json tmpl = {{"name", "Cube"}, {"components", {{{"type", "MeshRenderer"}, {"mesh", "box"}}}}};
    // The update replaces whole top-level keys, so a test can add a scale or rotation and keep the
    // box renderer.
    tmpl.update(cube);
    // Reset makes an empty asset library, so the template is added again on every load, and before
    // the scene whose spawner refers to it.
    assets().AddTemplate("cube", tmpl, "cube.json");
    json comp = {{"type", "SpawnByOctree"},
                 {"template", "cube"},
                 {"radius", 6},
                 {"positionCurve", Curve(1)},
                 {"scaleCurve", Curve(1)}};
    // The test's settings go in last and win over the defaults above: {"radius", 10} replaces the
    // 6.
    comp.update(settings);
    Load({{{"name", "Spawner"}, {"position", spawner_pos}, {"components", {comp}}}});
  }
  SpawnByOctree& spawner() { return *engine().FindBehaviour<SpawnByOctree>(); }
  // A missing CubeRoot gives an empty list, so a test that needs the root itself has to look for
  // it separately.
  std::vector<Transform*> Copies() {
    GameObject* root = engine().FindByPath("CubeRoot");
    return root ? root->transform().children() : std::vector<Transform*>{};
  }
  // This searches all objects and not just the children of CubeRoot, so a rejected copy left
  // behind elsewhere is found. Objects already marked for destruction do not count.
  std::vector<MeshRenderer*> LiveCubes() {
    std::vector<MeshRenderer*> out;
    for (const auto& o : engine().objects()) {
      if (o->name() == "Cube" && !o->destroyPending())
        out.push_back(o->GetComponent<MeshRenderer>());
    }
    return out;
  }
  void ExpectStopped() {
    // Placing goes on through 200 failures in a row and ends at the 201st. The tree is released at
    // that point, so nothing may use boundsTree afterwards.
    EXPECT_EQ(spawner().retries, 201);
    EXPECT_FALSE(spawner().enableCreateFromTemplate);
    EXPECT_EQ(spawner().boundsTree, nullptr);
  }
};

TEST_F(SpawnTest, CopiesNeverOverlapAndStayInTheBallOverManySeeds) {
  for (std::uint64_t seed = 1; seed <= 24; ++seed) {
    Reset(seed);
    // Neither the spawner's own position nor the tree's centre moves the ball.
    LoadSpawner({{"center", {20, 0, 0}}, {"scaleCurve", Curve(0.5f)}}, json::object(), {40, 3, -7});
    engine().Step();
    SCOPED_TRACE("seed " + std::to_string(seed));
    ExpectStopped();
    const auto copies = Copies();
    // Without a lower limit the overlap check would also pass with no copies at all.
    ASSERT_GT(copies.size(), 20u);
    EXPECT_EQ(LiveCubes().size(), copies.size()) << "rejected copies are removed";
    std::vector<octree::Bounds> boxes;
    for (Transform* t : copies) {
      // The radius limits the position of a copy, not its box, which may reach past the ball.
      EXPECT_LE(glm::length(t->position()), 6.0f + 1e-4f);
      boxes.push_back(ToOctree(t->gameObject().GetComponent<MeshRenderer>()->bounds()));
    }
    int overlaps = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      // Each pair is compared once, and a true result adds 1 to the count.
      for (std::size_t j = i + 1; j < boxes.size(); ++j) overlaps += boxes[i].Intersects(boxes[j]);
    }
    EXPECT_EQ(overlaps, 0);
  }
}

// With a radius of 0.2 two centres are at most 0.4 apart, less than the box width of 1, so any two
// boxes overlap.
TEST_F(SpawnTest, PositionCurveOfOneStopsAfter201OverlapsInARow) {
  // A ball too small for two unit boxes: the first copy fits, every later one overlaps.
  LoadSpawner({{"radius", 0.2}, {"minNodeSize", 0.4}});
  engine().Step();
  ExpectStopped();
  EXPECT_EQ(Copies().size(), 1u);
  EXPECT_EQ(LiveCubes().size(), 1u);
}

TEST_F(SpawnTest, PositionCurveOfZeroLeavesCubeRootEmpty) {
  LoadSpawner({{"positionCurve", Curve(0)}});
  engine().Step();
  ExpectStopped();
  // The root is made even when nothing is placed under it.
  ASSERT_NE(engine().FindByPath("CubeRoot"), nullptr);
  EXPECT_TRUE(Copies().empty());
  EXPECT_TRUE(LiveCubes().empty()) << "no copy is even made";
}

TEST_F(SpawnTest, ThePositionCurveIsReadAtTheDistanceOverTheRadius) {
  // Passes candidates up to 0.4 of the radius, none beyond 0.41.
  const json inner = json::array(
      {json::array({0, 1}), json::array({0.4, 1}), json::array({0.41, 0}), json::array({1, 0})});
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    Reset(seed);
    LoadSpawner({{"radius", 10}, {"positionCurve", inner}});
    engine().Step();
    SCOPED_TRACE("seed " + std::to_string(seed));
    const auto copies = Copies();
    ASSERT_GT(copies.size(), 5u);
    float farthest = 0.0f;
    for (Transform* t : copies) {
      // The radius is 10, so the curve's end at 0.41 means a distance of 4.1.
      EXPECT_LE(glm::length(t->position()), 4.1f + 1e-4f);
      farthest = std::max(farthest, glm::length(t->position()));
    }
    EXPECT_GT(farthest, 2.5f) << "the inner ball is filled, not just its middle";
  }
}

// The template's scale of 0.3 lies below the smallest random scale of 0.5, so one look at a copy
// tells whether it kept its scale or was given a random one.
TEST_F(SpawnTest, TheScaleCurveIsReadAtTheDistanceOverTheRadius) {
  // Keeps the template's scale up to 0.4 of the radius, never beyond 0.41.
  const json inner = json::array(
      {json::array({0, 1}), json::array({0.4, 1}), json::array({0.41, 0}), json::array({1, 0})});
  LoadSpawner({{"radius", 10}, {"scaleCurve", inner}}, {{"scale", {0.3, 0.3, 0.3}}});
  engine().Step();
  int near = 0, far = 0;
  for (Transform* t : Copies()) {
    const float d = glm::length(t->position()) / 10.0f;
    const float s = t->localScale().x;
    // Copies between 0.4 and 0.41 are left out, because the curve is changing there and either
    // result is possible.
    if (d < 0.4f) {
      ++near;
      EXPECT_FLOAT_EQ(s, 0.3f) << "at " << d;
    } else if (d > 0.41f) {
      ++far;
      EXPECT_GE(s, 0.5f) << "at " << d;
    }
  }
  EXPECT_GT(near, 5);
  EXPECT_GT(far, 5);
}

TEST_F(SpawnTest, CandidatesClusterTowardTheOrigin) {
  // With a position curve of 0 nothing is placed, and the last candidate is a plain draw.
  constexpr int kSeeds = 300;
  constexpr float kRadius = 8.0f;
  int inner_half = 0, outer_fifth = 0;
  for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
    Reset(seed);
    LoadSpawner({{"radius", kRadius}, {"positionCurve", Curve(0)}});
    engine().Step();
    const SpawnByOctree& s = spawner();
    const float d = glm::length(s.spawnDir) / kRadius;
    // The value used to read the curves has to be the candidate's distance divided by the radius.
    ASSERT_NEAR(s.normalScale, d, 1e-5f) << "seed " << seed;
    ASSERT_LE(d, 1.0f + 1e-5f);
    inner_half += d <= 0.5f;
    outer_fifth += d > 0.8f;
  }
  // The length is |p| x u with p in the unit ball and u in [0, 1]: P(d <= 0.5) = 0.6875 and
  // P(d > 0.8) = 0.056, where a point drawn in the ball alone would give 0.125 and 0.488.
  EXPECT_GT(inner_half, kSeeds * 0.6);
  // Out of 300 draws about 206 are expected in the inner half, and the limits are 180 and 234.
  // Points drawn evenly in the ball would give about 38 there and fail clearly.
  EXPECT_LT(inner_half, kSeeds * 0.78);
  EXPECT_GT(outer_fifth, 3);
  // About 17 draws are expected here and fewer than 36 are allowed, where an even spread would
  // give about 146.
  EXPECT_LT(outer_fifth, kSeeds * 0.12);
}

TEST_F(SpawnTest, ScaleCurveOfOneKeepsTheTemplatesScaleAndRotation) {
  LoadSpawner(json::object(), {{"scale", {0.7, 0.4, 0.7}}, {"rotation", {0, 30, 0}}});
  engine().Step();
  const auto copies = Copies();
  ASSERT_FALSE(copies.empty());
  const glm::quat expected = QuatFromEuler({0, 30, 0});
  for (Transform* t : copies) {
    EXPECT_EQ(t->localScale(), glm::vec3(0.7f, 0.4f, 0.7f));
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(t->rotation(), expected)), 1.0f, 1e-5f);
  }
}

TEST_F(SpawnTest, ScaleCurveOfZeroGivesEveryCopyAUniformRandomScale) {
  LoadSpawner({{"scaleCurve", Curve(0)}}, {{"scale", {0.3, 0.3, 0.3}}});
  engine().Step();
  const auto copies = Copies();
  ASSERT_GT(copies.size(), 5u);
  float lo = 10.0f, hi = 0.0f;
  for (Transform* t : copies) {
    const glm::vec3 s = t->localScale();
    EXPECT_EQ(s.x, s.y);
    EXPECT_EQ(s.y, s.z);
    // The random scale replaces the template's and does not multiply it: 0.3 times a factor from
    // 0.5 to 2 would start at 0.15 and end at 0.6.
    EXPECT_GE(s.x, 0.5f);
    EXPECT_LE(s.x, 2.0f);
    lo = std::min(lo, s.x);
    hi = std::max(hi, s.x);
  }
  EXPECT_LT(lo, hi) << "the factor is drawn per copy";
}

TEST_F(SpawnTest, KeepClearBoxesGetNoCopies) {
  // The same box as in the setting below: x from -2 to 2, y from -6 to 6 and z from 0 to 6. Whole
  // boxes are compared, so a copy centred outside may not reach in either.
  const octree::Bounds corridor({0, 0, 3}, {4, 12, 6});
  LoadSpawner({{"keepClear", {{{"center", {0, 0, 3}}, {"size", {4, 12, 6}}}}}});
  engine().Step();
  ExpectStopped();
  ASSERT_FALSE(Copies().empty());
  for (Transform* t : Copies()) {
    EXPECT_FALSE(
        corridor.Intersects(ToOctree(t->gameObject().GetComponent<MeshRenderer>()->bounds())))
        << "copy at " << t->position().x << ", " << t->position().z;
  }
}

// Without a renderer there are no bounds to test, so each try counts as a failure and placing ends
// through the usual limit instead of running on.
TEST_F(SpawnTest, ATemplateWithoutARendererPlacesNothingAndStops) {
  assets().AddTemplate("empty", {{"name", "Nothing"}}, "empty.json");
  Load({{{"name", "Spawner"},
         {"components",
          {{{"type", "SpawnByOctree"}, {"template", "empty"}, {"positionCurve", Curve(1)}}}}}});
  engine().Step();
  ExpectStopped();
  // Another step passes before the search, so objects that were only marked for destruction have
  // had time to go.
  engine().Step();
  EXPECT_EQ(engine().FindActiveByName("Nothing"), nullptr);
}

TEST_F(SpawnTest, CreateFromTemplateDoesNothingOncePlacingHasStopped) {
  LoadSpawner(json::object());
  engine().Step();
  const auto placed = Copies().size();
  spawner().CreateFromTemplate();
  // The command has to be as harmless as the direct call once the tree is gone.
  engine().SendCommand("CreateFromTemplate");
  EXPECT_EQ(Copies().size(), placed);
  ExpectStopped();
}

TEST_F(SpawnTest, DebugDrawShowsTheTreeOnlyWhilePlacingWithTheSwitchOn) {
  LoadSpawner({{"showDebugDraw", true}});
  SpawnByOctree& s = spawner();
  // Placing is driven by hand here, because one engine step would run it to its end and release
  // the tree before anything could be drawn.
  s.BeginPlacing();
  for (int i = 0; i < 5; ++i) s.CreateFromTemplate();
  DebugDraw draw;
  s.OnDebugDraw(draw);
  // The root's wire box and five stored boxes at least.
  EXPECT_GE(draw.lines().size(), 12u * 6u);
  draw.Clear();
  s.showDebugDraw = false;
  s.OnDebugDraw(draw);
  EXPECT_TRUE(draw.lines().empty());
  // The switch is turned on again so that the empty result below can only come from placing having
  // ended.
  s.showDebugDraw = true;
  while (s.enableCreateFromTemplate) s.CreateFromTemplate();
  s.OnDebugDraw(draw);
  EXPECT_TRUE(draw.lines().empty()) << "placing is over";
}

}  // namespace
}  // namespace hd::scenery
