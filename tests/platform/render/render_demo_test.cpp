// Renders the demo scene offscreen and checks what a person would see: a lit scene, fog at
// the far end of the ground, readable text on the interface.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/render_settings.h"
#include "platform/ui/ui_layout.h"
#include "platform/window/presentation.h"
#include "platform/backend/desktop/desktop_loop.h"

namespace hd {
namespace {

class DemoProbe : public Behaviour {
 public:
  std::vector<std::string> pressed;
  static void Describe(TypeBuilder<DemoProbe>& t) { t.Operation("Btn", &DemoProbe::Btn); }
  void Btn(const std::string& name) { pressed.push_back(name); }
};

nlohmann::json DemoScene() {
  std::ifstream in(std::string(HORNDASH_SOURCE_DIR) +
                   "/tests/platform/render/data/demo_scene.json");
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str());
}

struct Frame {
  glm::ivec2 size{540, 960};
  std::vector<unsigned char> rgba;
  glm::vec3 At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) +
                           static_cast<std::size_t>(x)) *
                          4;
    return glm::vec3(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.0f;
  }
};

class RenderDemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPresentationTypes();
    TypeRegistry::Global().Register<DemoProbe>("DemoProbe");
    engine.LoadSceneFromJson(DemoScene(), "demo_scene.json");
  }
  // Renders, or skips the test on a machine with no GL at all.
  Frame Render(int frames) {
    Frame f;
    std::string error;
    if (!RenderOffscreen(engine, frames, f.size, &f.rgba, &error)) {
      if (error.find("context") != std::string::npos || error.find("SDL") != std::string::npos ||
          error.find("window") != std::string::npos)
        skipped = error;
      else
        ADD_FAILURE() << error;
    }
    return f;
  }
  Engine engine;
  std::string skipped;
};

TEST_F(RenderDemoTest, ShowsALitSceneWithFogAndReadableText) {
  // Fog distinct from the sky, so that fogged ground cannot pass for empty background.
  RenderSettings* look = RenderSettings::Find(engine);
  ASSERT_NE(look, nullptr);
  look->SetFogColor({0.95f, 0.60f, 0.80f, 1.0f});
  // The title sits over the horizon; the button label carries the text check.
  engine.FindByPath("Canvas/Title")->SetActive(false);
  Frame f = Render(30);
  if (!skipped.empty()) GTEST_SKIP() << skipped;
  ASSERT_EQ(f.rgba.size(), 540u * 960u * 4u);

  // Not blank: many distinct colours.
  std::set<int> colours;
  for (std::size_t i = 0; i < f.rgba.size(); i += 4 * 7) {
    colours.insert((f.rgba[i] >> 3) << 10 | (f.rgba[i + 1] >> 3) << 5 | (f.rgba[i + 2] >> 3));
  }
  EXPECT_GT(colours.size(), 200u);

  // The ground far beyond the fog's end shows the fog colour; the sky shows the background.
  const Camera* cam = Camera::Active(engine);
  ASSERT_NE(cam, nullptr);
  const glm::mat4 vp = cam->ProjectionMatrix(540.0f / 960.0f) * cam->ViewMatrix();
  auto pixel_of = [&](glm::vec3 w) {
    const glm::vec4 c = vp * glm::vec4(w, 1.0f);
    return glm::ivec2((c.x / c.w * 0.5f + 0.5f) * 540.0f, (0.5f - c.y / c.w * 0.5f) * 960.0f);
  };
  const glm::ivec2 far_ground = pixel_of({-60.0f, 0.0f, 250.0f});
  ASSERT_GE(far_ground.x, 0);
  ASSERT_GT(far_ground.y, 0);
  const glm::vec3 fogged = f.At(far_ground.x, far_ground.y);
  EXPECT_NEAR(fogged.r, 0.95f, 0.02f);
  EXPECT_NEAR(fogged.g, 0.60f, 0.02f);
  EXPECT_NEAR(fogged.b, 0.80f, 0.02f);
  const glm::vec3 sky = f.At(5, 5);
  EXPECT_NEAR(sky.b, 0.97f, 0.02f);
  EXPECT_NEAR(sky.r, 0.55f, 0.02f);

  // Near ground beside the road is lit grass, not fog.
  const glm::ivec2 near_ground = pixel_of({-4.5f, 0.0f, 20.0f});
  const glm::vec3 grass = f.At(near_ground.x, near_ground.y);
  EXPECT_GT(grass.g, grass.r + 0.15f);
  EXPECT_GT(grass.g, grass.b + 0.15f);

  // The button's white letters: many white pixels in its box, but not a white box.
  const auto layout = LayoutUi(engine, {540.0f, 960.0f});
  const UiElement* title = FindElement(layout, engine.FindByPath("Canvas/Menu/Play/Label"));
  ASSERT_NE(title, nullptr);
  int white = 0, total = 0;
  for (int y = static_cast<int>(title->rect.y); y < static_cast<int>(title->rect.y + title->rect.w);
       ++y) {
    for (int x = static_cast<int>(title->rect.x);
         x < static_cast<int>(title->rect.x + title->rect.z); ++x) {
      const glm::vec3 c = f.At(x, y);
      white += c.r > 0.95f && c.g > 0.95f && c.b > 0.95f;
      ++total;
    }
  }
  EXPECT_GT(white, total / 30);
  EXPECT_LT(white, total / 2);
}

TEST_F(RenderDemoTest, WritesAPngScreenshot) {
  const auto file = std::filesystem::path(::testing::TempDir()) / "horndash_demo.png";
  const char* keep = std::getenv("HORNDASH_DEMO_PNG");
  const std::filesystem::path out = keep ? std::filesystem::path(keep) : file;
  std::string error;
  const bool ok = RenderOffscreenScreenshot(engine, 30, out, &error);
  if (!ok && (error.find("context") != std::string::npos || error.find("SDL") != std::string::npos))
    GTEST_SKIP() << error;
  ASSERT_TRUE(ok) << error;
  std::ifstream in(out, std::ios::binary);
  char magic[8] = {};
  in.read(magic, 8);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  EXPECT_GT(std::filesystem::file_size(out), 10000u);
  if (!keep) std::filesystem::remove(out);
}

}  // namespace
}  // namespace hd
