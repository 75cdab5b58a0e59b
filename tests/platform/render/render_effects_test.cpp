// Effects seen in rendered pixels: the outline while switched on, a shared material's colour
// change, particle bursts; and the particle simulation itself.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/outline.h"
#include "platform/render/particle_system.h"
#include "platform/window/presentation.h"
#include "platform/backend/desktop/desktop_loop.h"

namespace hd {
namespace {

using json = nlohmann::json;

// The extra components must come as a json array, because the loop walks its elements; walking a
// bare object would append its values instead. Every box refers to the material by the name "Mat",
// so recolouring that one object reaches all of them.
json Box(const char* name, json pos, json extra = json::array()) {
  // The additional brace level keeps this an array of one object, which push_back needs.
  json comps = {{{"type", "MeshRenderer"}, {"mesh", "box"}, {"material", "Mat"}}};
  for (auto& e : extra) comps.push_back(e);
  return {{"name", name}, {"position", pos}, {"components", comps}};
}

// Camera at the origin looking along +z at two boxes sharing one material, on grey.
json Scene() {
  // The colours are picked for the pixel counts: unlit red 0.9 and 0.1 come out near 230 and 26,
  // while the 0.5 grey background, near 128, falls in no class. The outline starts disabled, and
  // the particles keep one blue for their whole life, which outlasts the frames rendered.
  return {{"objects",
           {{{"name", "Mat"},
             {"components", {{{"type", "Material"}, {"color", {0.9, 0.1, 0.1}}, {"unlit", true}}}}},
            {{"name", "Cam"},
             {"components", {{{"type", "Camera"}, {"background", {0.5, 0.5, 0.5}}, {"fov", 40}}}}},
            {{"name", "Look"}, {"components", {{{"type", "RenderSettings"}, {"fog", false}}}}},
            Box("Left", {-1, 0, 6},
                {{{"type", "Outline"}, {"enabled", false}, {"color", {0, 1, 0}}, {"width", 0.15}}}),
            Box("Right", {1, 0, 6}),
            {{"name", "Burst"},
             {"position", {0, 1.2, 6}},
             {"components",
              {{{"type", "ParticleSystem"},
                {"color", {0, 0, 1, 1}},
                {"endColor", {0, 0, 1, 1}},
                {"gravity", 0},
                {"speed", 0.5},
                {"size", 0.3},
                {"lifetime", 5},
                {"burst", 30}}}}}}}};
}

struct Counts {
  int red = 0, blue = 0, green = 0, cyan = 0;
};

// The engine lives through a whole test, so a change made between two renders shows in the second.
// Each test gets a fresh one.
class RenderEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPresentationTypes();
    engine.LoadSceneFromJson(Scene(), "effects");
  }
  // Counts pixels near pure colours; skips when the machine has no GL at all.
  bool Render(Counts& c) {
    // Tallies are added to c, so each render needs a new Counts.
    std::vector<unsigned char> px;
    std::string error;
    // Any failure lands in skipped. Tests skip only on their first render; once that has worked, a
    // later failure fails the test.
    if (!RenderOffscreen(engine, 2, {160, 120}, &px, &error)) {
      skipped = error;
      return false;
    }
    for (std::size_t i = 0; i < px.size(); i += 4) {
      const int r = px[i], g = px[i + 1], b = px[i + 2];
      // Each comparison adds 0 or 1, and the ranges do not overlap, so a pixel counts for at most
      // one colour. Blended edge pixels may count for none.
      c.red += r > 200 && g < 60 && b < 60;
      c.green += g > 200 && r < 60 && b < 60;
      c.blue += b > 200 && r < 60 && g < 60;
      c.cyan += b > 200 && g > 200 && r < 60;
    }
    return true;
  }
  Engine engine;
  std::string skipped;
};

TEST_F(RenderEffectsTest, OutlineShowsOnlyWhileSwitchedOn) {
  Counts off, on, off_again;
  if (!Render(off)) GTEST_SKIP() << skipped;
  EXPECT_GT(off.red, 500);
  EXPECT_EQ(off.green, 0);
  auto* outline = engine.FindByPath("Left")->GetComponent<Outline>();
  outline->SetEnabled(true);
  ASSERT_TRUE(Render(on));
  EXPECT_GT(on.green, 100);
  outline->SetColor({0, 1, 1, 1});  // a new colour shows at the next frame
  Counts recoloured;
  ASSERT_TRUE(Render(recoloured));
  // Cyan has full blue, so pixels in the new colour cannot pass as green; one left over from the
  // old colour would.
  EXPECT_EQ(recoloured.green, 0);
  EXPECT_GT(recoloured.cyan, 100);
  outline->SetEnabled(false);
  ASSERT_TRUE(Render(off_again));
  // Cyan is the colour to look for here, since green was already gone before the switch-off.
  EXPECT_EQ(off_again.cyan, 0);
}

TEST_F(RenderEffectsTest, SharedMaterialRecolourShowsOnBothBoxesAndParticlesDraw) {
  Counts before, after;
  if (!Render(before)) GTEST_SKIP() << skipped;
  EXPECT_EQ(before.blue, 0);  // nothing played yet
  // Play emits the burst at once, so the particles exist before the next render.
  engine.FindByPath("Burst")->GetComponent<ParticleSystem>()->Play();
  engine.FindByPath("Mat")->GetComponent<Material>()->SetColor({0.1f, 0.9f, 0.1f, 1});
  ASSERT_TRUE(Render(after));
  EXPECT_EQ(after.red, 0);
  // Had only one box changed, green would be about half of the former red, well under nine tenths.
  // The slack leaves room for particles drawn over the boxes.
  EXPECT_GT(after.green, before.red * 9 / 10);  // both boxes changed
  EXPECT_GT(after.blue, 50);
}

// Looking straight down at a grey ground; the light falls at 60 degrees toward +z, so each
// box's shadow lies beside it. One box on the left (mirrored, so its faces wind the other
// way), two overlapping ones on the right.
json ShadowScene(bool shadows) {
  auto box = [](const char* n, json pos, json scale = {1, 1, 1}) {
    return json{
        {"name", n},
        {"position", pos},
        {"scale", scale},
        {"components", {{{"type", "MeshRenderer"}, {"mesh", "box"}, {"color", {1, 0, 0}}}}}};
  };
  return {{"objects",
           {{{"name", "Cam"},
             {"position", {0, 10, 0}},
             {"rotation", {90, 0, 0}},
             {"components", {{{"type", "Camera"}, {"fov", 60}}}}},
            {{"name", "Sun"}, {"rotation", {60, 0, 0}}, {"components", {{{"type", "Light"}}}}},
            {{"name", "Look"},
             {"components",
              {{{"type", "RenderSettings"},
                {"fog", false},
                {"shadows", shadows},
                {"shadowColor", {0, 0, 0, 0.5}}}}}},
            {{"name", "Grey"},
             {"components", {{{"type", "Material"}, {"color", {0.8, 0.8, 0.8}}, {"unlit", true}}}}},
            {{"name", "Ground"},
             {"scale", {40, 1, 40}},
             {"components", {{{"type", "MeshRenderer"}, {"mesh", "plane"}, {"material", "Grey"}}}}},
            box("Left", {-3, 2, 0}, {-1, 1, 1}),
            box("Right1", {3, 2, 0}),
            box("Right2", {3.3, 2, 0.3})}}};
}

// Ground brightness under one shadow, under two overlapping ones, and in the open.
std::vector<float> ShadowSamples(bool shadows, std::string& skipped) {
  Engine engine;
  engine.LoadSceneFromJson(ShadowScene(shadows), "shadows");
  std::vector<unsigned char> px;
  std::string error;
  // An empty result goes with a filled skipped, which the caller checks before it indexes the
  // samples.
  if (!RenderOffscreen(engine, 1, {200, 200}, &px, &error)) {
    skipped = error;
    return {};
  }
  const Camera* cam = Camera::Active(engine);
  // The aspect of 1 must match the square 200 by 200 target, or the points land on the wrong
  // pixels.
  const glm::mat4 vp = cam->ProjectionMatrix(1.0f) * cam->ViewMatrix();
  std::vector<float> out;
  // A box spans heights 1.5 to 2.5, and light at 60 degrees shifts its shadow by height / tan 60,
  // so Left's shadow covers z from about 0.37 to 1.94. Seen from height 10, the box itself hides
  // the ground only to about z 0.67, so z 1.4 is shaded yet visible. At x 3.15 both right-hand
  // shadows overlap.
  for (glm::vec3 w : {glm::vec3(-3, 0, 1.4f), glm::vec3(3.15f, 0, 1.4f), glm::vec3(0, 0, 1.4f)}) {
    const glm::vec4 c = vp * glm::vec4(w, 1.0f);
    const int x = static_cast<int>((c.x / c.w * 0.5f + 0.5f) * 200.0f);
    // Image rows run downwards while clip-space y runs up, hence the subtraction.
    const int y = static_cast<int>((0.5f - c.y / c.w * 0.5f) * 200.0f);
    // The ground is grey, so the green byte alone gives its brightness.
    out.push_back(px[(static_cast<std::size_t>(y) * 200 + static_cast<std::size_t>(x)) * 4 + 1] /
                  255.0f);
  }
  return out;
}

TEST(RenderShadowTest, CastersDarkenTheGroundOncePerPixel) {
  RegisterPresentationTypes();
  std::string skipped;
  const auto off = ShadowSamples(false, skipped);
  if (!skipped.empty()) GTEST_SKIP() << skipped;
  const auto on = ShadowSamples(true, skipped);
  ASSERT_EQ(off.size(), 3u);
  ASSERT_EQ(on.size(), 3u);
  // Without shadows all three points must show plain ground, which proves that no box covers them.
  for (float g : off) EXPECT_NEAR(g, 0.8f, 0.02f);
  EXPECT_NEAR(on[0], 0.4f, 0.02f);  // half-dark shadow colour over the grey
  // Blending twice would go from 0.8 to 0.4 and on to 0.2.
  EXPECT_NEAR(on[1], 0.4f, 0.02f);  // two shadows overlapping: no darker
  EXPECT_NEAR(on[2], 0.8f, 0.02f);  // open ground
}

TEST(ParticleSystemTest, BurstsAgeOutAndRatesEmitForTheirDuration) {
  Engine engine;
  GameObject* o = engine.CreateObject("Sparks");
  o->transform().SetPosition({1, 2, 3});
  auto* p = o->AddComponent<ParticleSystem>();
  p->burst = 10;
  p->lifetime = 0.5f;
  p->rate = 0.0f;
  p->Play();
  ASSERT_EQ(p->particles().size(), 10u);
  for (const auto& q : p->particles()) EXPECT_EQ(q.position, glm::vec3(1, 2, 3));
  p->Simulate(0.1f);
  for (const auto& q : p->particles()) EXPECT_NE(q.position, glm::vec3(1, 2, 3));
  // That makes 0.6 seconds in all, past the 0.5 lifetime.
  p->Simulate(0.5f);
  EXPECT_TRUE(p->particles().empty());

  p->burst = 0;
  p->rate = 100.0f;
  p->duration = 0.2f;
  p->lifetime = 10.0f;
  p->Play();
  // 30 steps of 0.02 cover 0.6 seconds, but emission stops after 0.2: 100 per second gives about
  // 20. With a lifetime of 10 none dies, so the count is the total emitted, give or take step
  // rounding.
  for (int i = 0; i < 30; ++i) p->Simulate(0.02f);
  EXPECT_NEAR(static_cast<double>(p->particles().size()), 20.0, 2.0);
  // Playing ends with the emission, even though particles are still alive.
  EXPECT_FALSE(p->isPlaying());
}

TEST(ParticleSystemTest, UndrawnBurstsDoNotPileUp) {
  Engine engine;
  auto* p = engine.CreateObject("Hits")->AddComponent<ParticleSystem>();
  // Nothing ages without Simulate, so Play itself has to keep the count within the limit.
  for (int i = 0; i < 1000; ++i) p->Play();  // a long headless run never simulates
  EXPECT_LE(p->particles().size(), ParticleSystem::kMaxParticles);
}

}  // namespace
}  // namespace hd
