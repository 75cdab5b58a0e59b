// The level's colour mood: camera background, fog and a shared material take one palette
// entry, redrawn on every fifth level number.
#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/render_settings.h"
#include "scenery/fogchange.h"
#include "scenery_fixture.h"

namespace hd::scenery {
namespace {

using testing::json;

// The profile keys the behaviour reads unless its scene data names others.
const std::string kLevelKey = "LevelText";
const std::string kPaletteKey = "_Fogcolor";

// The entries differ from each other and from the start colours below, so a colour found on a
// target shows which entry was applied, if one was.
const std::vector<glm::vec4> kPalette{
    {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}};
// The three start colours differ as well, so a mix-up between targets would show. The scene data
// gives only red, green and blue, and the alpha of 1 is filled in on loading.
const glm::vec4 kCameraStart{0.1f, 0.1f, 0.1f, 1.0f};
const glm::vec4 kFogStart{0.2f, 0.2f, 0.2f, 1.0f};
const glm::vec4 kMatStart{0.3f, 0.3f, 0.3f, 1.0f};

class FogTest : public testing::SceneryTest {
 protected:
  // The profile is written before the scene loads, so the behaviour finds its level and palette
  // entry whenever it first reads them.
  void LoadFog(int level, int fog_index) {
    profile().SetInt(kLevelKey, level);
    profile().SetInt(kPaletteKey, fog_index);
    json colors = json::array();
    for (const auto& c : kPalette) colors.push_back({c.r, c.g, c.b, c.a});
    Load(
        {{{"name", "Cam"}, {"components", {{{"type", "Camera"}, {"background", {0.1, 0.1, 0.1}}}}}},
         {{"name", "Look"},
          {"components", {{{"type", "RenderSettings"}, {"fogColor", {0.2, 0.2, 0.2}}}}}},
         {{"name", "Mat"}, {"components", {{{"type", "Material"}, {"color", {0.3, 0.3, 0.3}}}}}},
         {{"name", "Mood"},
          {"components",
           {{{"type", "Fogchange"}, {"_camera", "Cam"}, {"_mat", "Mat"}, {"_colors", colors}}}}}});
  }
  // The camera is looked up on every call because Reset replaces the whole engine, which would
  // leave a kept pointer dangling.
  glm::vec4 CameraColor() {
    return engine().FindByPath("Cam")->GetComponent<Camera>()->background;
  }
  glm::vec4 FogColor() { return RenderSettings::Find(engine())->fogColor; }
  glm::vec4 MatColor() { return engine().FindByPath("Mat")->GetComponent<Material>()->mainColor; }
};

// 7 is not a multiple of five, so entry 2 is applied as stored and the profile keeps both values.
TEST_F(FogTest, LevelSevenKeepsTheStoredEntry) {
  LoadFog(7, 2);
  engine().Step();
  EXPECT_EQ(CameraColor(), kPalette[2]);
  EXPECT_EQ(FogColor(), kPalette[2]);
  EXPECT_EQ(MatColor(), kPalette[2]);
  EXPECT_EQ(profile().GetInt(kPaletteKey), 2);
  EXPECT_EQ(profile().GetInt(kLevelKey), 7);
}

TEST_F(FogTest, LevelTenDrawsANewEntryBeforeApplyingIt) {
  std::set<int> drawn;
  for (std::uint64_t seed = 1; seed <= 16; ++seed) {
    Reset(seed);
    LoadFog(10, 2);
    engine().Step();
    // The index is read back from the profile after the step. The targets have to match this new
    // entry and not the old 2, which shows that the draw is stored and comes before the colours
    // are set.
    const int index = profile().GetInt(kPaletteKey);
    // These two are assertions because the index is used on the palette right below.
    ASSERT_GE(index, 0);
    ASSERT_LT(index, 5);
    drawn.insert(index);
    EXPECT_EQ(CameraColor(), kPalette[static_cast<std::size_t>(index)]);
    EXPECT_EQ(FogColor(), kPalette[static_cast<std::size_t>(index)]);
    EXPECT_EQ(MatColor(), kPalette[static_cast<std::size_t>(index)]);
  }
  // Every seed starts again from entry 2, so more than two different results can only come from
  // drawing.
  EXPECT_GT(drawn.size(), 2u) << "the entry is drawn, not kept";
}

TEST_F(FogTest, AnEntryOutsideThePaletteChangesNothing) {
  // 5 is one past the last of the five entries and -1 lies before the first. Level 7 is used so
  // that no new draw replaces the bad index.
  for (int index : {5, -1}) {
    Reset(1);
    LoadFog(7, index);
    engine().Step();
    EXPECT_EQ(CameraColor(), kCameraStart);
    EXPECT_EQ(FogColor(), kFogStart);
    EXPECT_EQ(MatColor(), kMatStart);
  }
}

// Neither target exists and the component names none, yet the fog still has to take entry 1, the
// grey. A missing target must not stop the remaining ones from being coloured.
TEST_F(FogTest, MissingCameraAndMaterialAreSkipped) {
  profile().SetInt(kLevelKey, 3);
  profile().SetInt(kPaletteKey, 1);
  Load({{{"name", "Look"}, {"components", {{{"type", "RenderSettings"}}}}},
        {{"name", "Mood"},
         {"components",
          {{{"type", "Fogchange"}, {"_colors", {{0, 1, 0, 1}, {0.5, 0.5, 0.5, 1}}}}}}}});
  engine().Step();
  EXPECT_EQ(FogColor(), glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
}

TEST_F(FogTest, SceneDataNamesTheKeys) {
  profile().SetInt("Stage", 7);
  profile().SetInt("Mood", 1);
  profile().SetInt(kLevelKey, 10);  // would draw anew if it were read
  // Were the default keys read, level 10 would cause a draw and store it here. The grey fog and
  // the untouched 0 show that the keys from the scene are used instead.
  profile().SetInt(kPaletteKey, 0);
  Load({{{"name", "Look"}, {"components", {{{"type", "RenderSettings"}}}}},
        {{"name", "Mood"},
         {"components",
          {{{"type", "Fogchange"},
            {"levelKey", "Stage"},
            {"paletteKey", "Mood"},
            {"_colors", {{0, 1, 0, 1}, {0.5, 0.5, 0.5, 1}}}}}}}});
  engine().Step();
  EXPECT_EQ(FogColor(), glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
  EXPECT_EQ(profile().GetInt("Mood"), 1);
  EXPECT_EQ(profile().GetInt(kPaletteKey), 0);
}

}  // namespace
}  // namespace hd::scenery
