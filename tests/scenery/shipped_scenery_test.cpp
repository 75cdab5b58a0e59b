// The shipped scenery template: the view around the start, where the HUD sits at the screen's
// edges, stays free of floating shapes; only the far drifters move through the sky.
#include <gtest/gtest.h>

#include <filesystem>

#include "octree/geometry.h"
#include "platform/core/transform.h"
#include "platform/render/mesh_renderer.h"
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

void CollectRenderers(Transform& t, std::vector<MeshRenderer*>& out) {
  if (auto* r = t.gameObject().GetComponent<MeshRenderer>()) out.push_back(r);
  for (Transform* c : t.children()) CollectRenderers(*c, out);
}

TEST_F(ShippedScenery, NothingFloatsAtTheEdgesOfTheStartView) {
  // What the start camera sees beside the road, from the ground up past the HUD's height.
  // The bare cubes once placed here read as clutter behind the cash and level pills, so the
  // scenery places no copies at all.
  const octree::Bounds start_view({0, 10, 15}, {40, 20, 50});
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    Reset(seed);
    UseShippedAssets();
    Load({{{"template", "scenery"}, {"name", "Scenery"}}});
    engine().Step();
    EXPECT_EQ(engine().FindByPath("CubeRoot"), nullptr) << "seed " << seed;
    EXPECT_EQ(engine().FindBehaviour<SpawnByOctree>(), nullptr) << "seed " << seed;
    GameObject* root = engine().FindByPath("Scenery");
    ASSERT_NE(root, nullptr);
    std::vector<MeshRenderer*> renderers;
    CollectRenderers(root->transform(), renderers);
    EXPECT_FALSE(renderers.empty()) << "the drifters are still there";
    for (MeshRenderer* r : renderers) {
      const auto box = ToOctree(r->bounds());
      EXPECT_FALSE(box.Intersects(start_view))
          << r->gameObject().name() << " at " << r->transform().position().x << ", "
          << r->transform().position().y << ", " << r->transform().position().z;
    }
  }
}

}  // namespace
}  // namespace hd::scenery
