// The shipped scenery template: the floating cubes fill the space around the start and never
// touch the track or sink into the ground.
#include <gtest/gtest.h>

#include <filesystem>

#include "octree/geometry.h"
#include "platform/render/mesh_renderer.h"
#include "platform/core/transform.h"
#include "scenery/octree_seam.h"
#include "scenery/spawn_by_octree.h"
#include "scenery_fixture.h"

namespace hd::scenery {
namespace {

class ShippedScenery : public testing::SceneryTest {
 protected:
  void UseShippedAssets() {
    engine().SetAssets(
        std::make_shared<AssetLibrary>(std::filesystem::path(HORNDASH_SOURCE_DIR) / "assets"));
  }
};

TEST_F(ShippedScenery, CubesFrameTheStartWithoutTouchingTheTrack) {
  // The road with its rails, from behind the start to past the longest level's finish.
  const octree::Bounds track({0, 1.5f, 90}, {10, 3, 240});
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    Reset(seed);
    UseShippedAssets();
    Load({{{"template", "scenery"}, {"name", "Scenery"}}});
    engine().Step();
    GameObject* root = engine().FindByPath("CubeRoot");
    ASSERT_NE(root, nullptr);
    const auto& copies = root->transform().children();
    EXPECT_GT(copies.size(), 300u) << "seed " << seed;
    int near_start = 0;
    for (Transform* t : copies) {
      const auto box = ToOctree(t->gameObject().GetComponent<MeshRenderer>()->bounds());
      EXPECT_FALSE(box.Intersects(track))
          << "cube at " << t->position().x << ", " << t->position().y << ", " << t->position().z;
      EXPECT_GT(box.Min().y, 0.0f) << "cubes float above the ground";
      if (t->position().z > -5 && t->position().z < 30 && t->position().y < 12) ++near_start;
    }
    EXPECT_GT(near_start, 40) << "seed " << seed;
    RecordProperty("copies", static_cast<int>(copies.size()));
    std::cout << "seed " << seed << ": " << copies.size() << " copies, " << near_start
              << " beside the start\n";
  }
}

}  // namespace
}  // namespace hd::scenery
