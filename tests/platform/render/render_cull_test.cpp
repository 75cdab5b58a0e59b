// What the renderer leaves undrawn (past the thick fog, shadows outside the view) and the
// order it draws in; the pixels must come out as if everything had been drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_batch.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/view_cull.h"
#include "platform/window/presentation.h"
#include "platform/backend/desktop/desktop_loop.h"

namespace hd {
namespace {

using json = nlohmann::json;

TEST(FogCullTest, CullsOnlyWhereTheFogHidesEverythingAgainstTheBackground) {
  const glm::vec4 sky(0.5f, 0.7f, 0.9f, 1.0f);
  const struct {
    const char* what;
    bool fog;
    float start, end;
    glm::vec4 fog_color;
    float cull;
  } cases[] = {
      {"fog the colour of the sky", true, 40, 150, sky, 150},
      {"alpha does not matter", true, 40, 150, {0.5f, 0.7f, 0.9f, 0.0f}, 150},
      {"fog off", false, 40, 150, sky, kNoCull},
      {"fog a shade off the sky", true, 40, 150, {0.5f, 0.7f, 0.92f, 1.0f}, kNoCull},
      {"pink fog", true, 40, 150, {0.95f, 0.6f, 0.8f, 1.0f}, kNoCull},
      {"end before start: thick from the start", true, 60, 20, sky, 60},
      {"no reach", true, 0, 0, sky, kNoCull},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FogCullDistance(c.fog, c.start, c.end, c.fog_color, sky), c.cull) << c.what;
  }
}

TEST(FogCullTest, NearestDistanceIsToTheBoxNotItsCentre) {
  const Bounds box{{0, 0, 50}, {10, 1, 10}};
  const struct {
    glm::vec3 from;
    float distance;
  } cases[] = {
      {{0, 0, 0}, 40.0f},                        // straight at the near face
      {{0, 0, 50}, 0.0f},                        // inside
      {{13, 5, 50}, 5.0f},                       // beside and above: an edge
      {{13, 5, 36}, std::sqrt(9.0f + 16 + 16)},  // off a corner
  };
  for (const auto& c : cases) EXPECT_NEAR(NearestDistance(box, c.from), c.distance, 1e-4f);
}

// The box of a transformed primitive equals the box of its transformed corners.
TEST(PrimitiveBoundsTest, MatchesTheTransformedCornersOfEveryShape) {
  glm::mat4 model(1.0f);
  model = glm::translate(model, glm::vec3(3, -2, 7));
  model = glm::rotate(model, 0.7f, glm::normalize(glm::vec3(1, 2, -0.5f)));
  model = glm::scale(model, glm::vec3(2, 0.5f, -3));  // a mirroring scale too
  for (Primitive p : {Primitive::Box, Primitive::Sphere, Primitive::Capsule, Primitive::Cylinder,
                      Primitive::Cone, Primitive::Plane}) {
    const MeshData mesh = BuildPrimitive(p);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (int i = 0; i < 8; ++i) {
      const glm::vec3 c(i & 1 ? mesh.max.x : mesh.min.x, i & 2 ? mesh.max.y : mesh.min.y,
                        i & 4 ? mesh.max.z : mesh.min.z);
      const glm::vec3 w(model * glm::vec4(c, 1.0f));
      lo = glm::min(lo, w);
      hi = glm::max(hi, w);
    }
    const Bounds box = PrimitiveBounds(p, model);
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(box.min()[a], lo[a], 1e-3f) << PrimitiveName(p) << " axis " << a;
      EXPECT_NEAR(box.max()[a], hi[a], 1e-3f) << PrimitiveName(p) << " axis " << a;
    }
  }
}

TEST(DetailLevelTest, CoarseOnlyForRoundShapesSmallOnScreen) {
  const float ppu = 830.0f;                          // 960 pixels high, 60 degrees
  const Bounds ball{{0, 0, 0}, {0.5f, 0.5f, 0.5f}};  // counts as radius 0.87
  const struct {
    Primitive mesh;
    float distance;
    int level;
  } cases[] = {
      {Primitive::Sphere, 5, 0},   // 144 px
      {Primitive::Sphere, 25, 0},  // 29 px
      {Primitive::Sphere, 35, 1},  // 21 px
      {Primitive::Cone, 200, 1},    {Primitive::Cylinder, 200, 1},
      {Primitive::Capsule, 200, 1}, {Primitive::Box, 200, 0},
      {Primitive::Plane, 200, 0},   {Primitive::Sphere, 0, 0},  // inside it
  };
  for (const auto& c : cases) {
    const glm::vec3 eye(0, 0, -(c.distance + 0.5f));  // distance to the near face
    EXPECT_EQ(DetailLevel(c.mesh, ball, c.distance == 0 ? glm::vec3(0) : eye, ppu), c.level)
        << PrimitiveName(c.mesh) << " at " << c.distance;
  }
  // Facets show: a flat-shaded copy keeps them until it is a few pixels across.
  EXPECT_EQ(DetailLevel(Primitive::Cone, ball, {0, 0, -35.5f}, ppu, true), 0);   // 21 px
  EXPECT_EQ(DetailLevel(Primitive::Cone, ball, {0, 0, -100.5f}, ppu, true), 1);  // 7 px
}

TEST(ShadowBoundsTest, LiesOnTheGroundAwayFromTheLight) {
  // Light falling at 45 degrees toward +z: a point at height h lands h further along z.
  const glm::vec3 light = glm::normalize(glm::vec3(0, -1, 1));
  const glm::mat4 flatten = GroundFlatten(light, 0.5f);
  const Bounds shade = ShadowBounds({{0, 2.5f, 0}, {1, 1, 1}}, flatten);
  EXPECT_NEAR(shade.center.y, 0.5f, 1e-5f);
  EXPECT_NEAR(shade.extents.y, 0.0f, 1e-5f);
  EXPECT_NEAR(shade.min().z, -1.0f + 1.0f, 1e-4f);  // the bottom face, 1 above the ground
  EXPECT_NEAR(shade.max().z, 1.0f + 3.0f, 1e-4f);   // the top face, 3 above it
  EXPECT_NEAR(shade.min().x, -1.0f, 1e-4f);
  EXPECT_NEAR(shade.max().x, 1.0f, 1e-4f);
}

TEST(DrawOrderTest, SmallNearCopiesFirstAndTheGroundLast) {
  MeshBatches batches;
  auto at = [](glm::vec3 pos, glm::vec3 scale) {
    return glm::scale(glm::translate(glm::mat4(1.0f), pos), scale);
  };
  BatchKey ground{5, 1, true, {0.4f, 0.8f, 0.3f, 1}, 0.0f};
  BatchKey crates{0, 0, true, {0.8f, 0.5f, 0.2f, 1}, 0.25f};
  BatchKey hills{1, 0, true, {0.3f, 0.7f, 0.3f, 1}, 0.0f};
  const BatchKey gone{2, 0, true, {1, 1, 1, 1}, 0.25f};
  batches.Add(gone, at({0, 0, 1}, glm::vec3(1)), glm::mat3(1.0f));
  batches.Clear();  // a group left empty this frame is not drawn
  batches.Add(ground, at({0, 0, 100}, {500, 1, 600}), glm::mat3(1.0f));
  batches.Add(crates, at({0, 0.5f, 30}, glm::vec3(1)), glm::mat3(1.0f));
  batches.Add(crates, at({1, 0.5f, 5}, glm::vec3(1)), glm::mat3(1.0f));
  batches.Add(crates, at({-1, 0.5f, 12}, glm::vec3(1)), glm::mat3(1.0f));
  batches.Add(hills, at({0, -5, 150}, glm::vec3(60)), glm::mat3(1.0f));

  const auto& order = batches.DrawOrder({0, 5, -10});
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0]->first.mesh, crates.mesh);
  EXPECT_EQ(order[1]->first.mesh, hills.mesh);
  EXPECT_EQ(order[2]->first.mesh, ground.mesh);
  const auto& near_first = order[0]->second;
  ASSERT_EQ(near_first.size(), 3u);
  EXPECT_EQ(near_first[0].model[14], 5.0f);
  EXPECT_EQ(near_first[1].model[14], 12.0f);
  EXPECT_EQ(near_first[2].model[14], 30.0f);
}

// Renders a scene offscreen; skips when the machine has no GL at all.
struct Shot {
  std::vector<unsigned char> px;
  glm::ivec2 size{120, 120};
  std::string skipped;
  glm::vec3 At(const Engine& engine, glm::vec3 world) const {
    const Camera* cam = Camera::Active(engine);
    const glm::vec4 c = cam->ProjectionMatrix(1.0f) * cam->ViewMatrix() * glm::vec4(world, 1.0f);
    const int x = static_cast<int>((c.x / c.w * 0.5f + 0.5f) * static_cast<float>(size.x));
    const int y = static_cast<int>((0.5f - c.y / c.w * 0.5f) * static_cast<float>(size.y));
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) +
                           static_cast<std::size_t>(x)) *
                          4;
    return glm::vec3(px[i], px[i + 1], px[i + 2]) / 255.0f;
  }
};

Shot RenderScene(Engine& engine, const json& scene) {
  RegisterPresentationTypes();
  engine.LoadSceneFromJson(scene, "cull");
  Shot s;
  std::string error;
  if (!RenderOffscreen(engine, 1, s.size, &s.px, &error))
    s.skipped = error.empty() ? "no GL" : error;
  return s;
}

// Looking along +z at one red unlit box under fog from 10 to 50.
json FogScene(glm::vec3 fog, float box_z, float box_size) {
  return {{"objects",
           {{{"name", "Cam"},
             {"components", {{{"type", "Camera"}, {"background", {0.2, 0.3, 0.9}}, {"fov", 40}}}}},
            {{"name", "Look"},
             {"components",
              {{{"type", "RenderSettings"},
                {"fog", true},
                {"fogColor", {fog.r, fog.g, fog.b, 1}},
                {"fogStart", 10},
                {"fogEnd", 50}}}}},
            {{"name", "Red"},
             {"components", {{{"type", "Material"}, {"color", {0.9, 0.1, 0.1}}, {"unlit", true}}}}},
            {{"name", "Box"},
             {"position", {0, 0, box_z}},
             {"scale", {box_size, box_size, box_size}},
             {"components", {{{"type", "MeshRenderer"}, {"mesh", "box"}, {"material", "Red"}}}}}}}};
}

TEST(FogCullRenderTest, WhatTheFogDoesNotFullyHideStillShows) {
  const glm::vec3 sky(0.2f, 0.3f, 0.9f), pink(0.95f, 0.6f, 0.8f);
  const struct {
    const char* what;
    glm::vec3 fog;
    float z, size;
    glm::vec3 expected;
  } cases[] = {
      // Past the fog's end, but the fog is not the sky: the box shows as a pink shape.
      {"pink fog, box far past the end", pink, 120, 30, pink},
      // The centre lies past the end, the near face at 40 does not: a quarter of the red
      // still shows through.
      {"near face short of the end", sky, 55, 30,
       glm::mix(glm::vec3(0.9f, 0.1f, 0.1f), sky, 0.75f)},
      {"all past the end", sky, 90, 30, sky},
  };
  for (const auto& c : cases) {
    Engine engine;
    const Shot shot = RenderScene(engine, FogScene(c.fog, c.z, c.size));
    if (!shot.skipped.empty()) GTEST_SKIP() << shot.skipped;
    const glm::vec3 got = shot.At(engine, {0, 0, c.z - c.size * 0.5f});
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(got[a], c.expected[a], 0.03f) << c.what << " " << a;
  }
}

// Looking straight down on grey ground; a low sun throws the shadow of a box standing
// outside the view into it.
TEST(ShadowCullRenderTest, ACasterOutOfViewStillShadowsTheGroundInView) {
  const json scene = {
      {"objects",
       {{{"name", "Cam"},
         {"position", {0, 10, 0}},
         {"rotation", {90, 0, 0}},
         {"components", {{{"type", "Camera"}, {"fov", 60}}}}},
        {{"name", "Sun"}, {"rotation", {30, 0, 0}}, {"components", {{{"type", "Light"}}}}},
        {{"name", "Look"},
         {"components",
          {{{"type", "RenderSettings"}, {"fog", false}, {"shadowColor", {0, 0, 0, 0.5}}}}}},
        {{"name", "Grey"},
         {"components", {{{"type", "Material"}, {"color", {0.8, 0.8, 0.8}}, {"unlit", true}}}}},
        {{"name", "Ground"},
         {"scale", {40, 1, 40}},
         {"components", {{{"type", "MeshRenderer"}, {"mesh", "plane"}, {"material", "Grey"}}}}},
        {{"name", "Pole"},
         {"position", {0, 3, -9}},
         {"components", {{{"type", "MeshRenderer"}, {"mesh", "box"}, {"color", {1, 0, 0}}}}}}}}};
  Engine engine;
  const Shot shot = RenderScene(engine, scene);
  if (!shot.skipped.empty()) GTEST_SKIP() << shot.skipped;
  const auto* cam = Camera::Active(engine);
  const auto pole = engine.FindByPath("Pole")->GetComponent<MeshRenderer>();
  ASSERT_FALSE(BoxInView(cam->ViewPlanes(1.0f), pole->bounds())) << "the box must be unseen";
  EXPECT_NEAR(shot.At(engine, {0, 0, -3.5f}).g, 0.4f, 0.03f);  // in its shadow
  EXPECT_NEAR(shot.At(engine, {3, 0, -3.5f}).g, 0.8f, 0.03f);  // beside it
}

}  // namespace
}  // namespace hd
