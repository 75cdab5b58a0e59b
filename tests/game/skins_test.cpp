// The shipped skin table against the shipped shops and bull: a tile shows the colour the bull
// then wears, and the stored slot numbers keep naming the colours players bought.
#include "game/bull_control.h"
#include "game/game_manager.h"
#include "game/skin_table.h"
#include "game/vocab.h"
#include "game_fixture.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"

namespace hd::game {
namespace {

using testing::GameTest;

class SkinsTest : public GameTest {
 protected:
  void LoadGame() {
    UseShippedAssets();
    engine().LoadSceneNow(1);
    engine().RunFrames(2);
    ASSERT_NE(BullControl::inst, nullptr);
    ASSERT_NE(SkinTable::inst, nullptr);
  }
  GameObject* At(const std::string& path) { return engine().FindByPath(path); }
  glm::vec4 Worn(const char* part) {
    return At(part)->GetComponent<MeshRenderer>()->EffectiveColor();
  }
};

// Both grids, every slot: pressing an owned tile dresses the bull in exactly the colour the
// tile shows, head and legs as well as the body.
TEST_F(SkinsTest, EveryShippedTileShowsTheColourTheBullThenWears) {
  struct Grid {
    const char* path;
    int slots;
    std::string (*owned)(std::int32_t);
  };
  for (const Grid g : {Grid{"Canvas/Shop/ShopBody/Bulls/Slot", 6, key::CachePurchased},
                       Grid{"Canvas/Shop/ShopBody/Skins/Slot", 9, key::SkinPurchased}}) {
    for (int n = 0; n < g.slots; ++n) profile().SetInt(g.owned(n), 1);
  }
  LoadGame();
  ASSERT_TRUE(At("Canvas/Main/Shop")->GetComponent<Button>()->Press());
  engine().RunFrames(2);
  for (const Grid g : {Grid{"Canvas/Shop/ShopBody/Bulls/Slot", 6, key::CachePurchased},
                       Grid{"Canvas/Shop/ShopBody/Skins/Slot", 9, key::SkinPurchased}}) {
    for (int n = 0; n < g.slots; ++n) {
      const std::string slot = g.path + std::to_string(n);
      SCOPED_TRACE(slot);
      // Start each press from another look, so a tile that dresses nothing shows.
      profile().SetInt(key::Item, n == 1 ? 2 : 1);
      BullControl::inst->Dress();
      ASSERT_TRUE(At(slot + "/Tile")->GetComponent<Button>()->Press());
      EXPECT_EQ(profile().GetInt(key::Item), n);
      const glm::vec4 tile = At(slot + "/Tile/Picture")->GetComponent<Image>()->color();
      EXPECT_EQ(tile, SkinTable::inst->MaterialOf(n)->color());
      for (const char* part : {"Bull/Body", "Bull/Head/Skull", "Bull/LegFR"})
        EXPECT_EQ(Worn(part), tile) << part;
    }
  }
}

// A profile written before the table keeps its meaning: the stored index is the tile the
// player paid for, and that tile's colour is the one the bull runs in.
TEST_F(SkinsTest, AStoredSkinKeepsTheColourThePlayerBought) {
  struct Case {
    int item;
    const char* name;
    bool (*looks)(const glm::vec4&);
  };
  const Case cases[] = {
      {3, "Red", [](const glm::vec4& c) { return c.r > 0.7f && c.g < 0.4f && c.b < 0.4f; }},
      {4, "Yellow", [](const glm::vec4& c) { return c.r > 0.7f && c.g > 0.6f && c.b < 0.4f; }},
      {5, "Blue", [](const glm::vec4& c) { return c.b > 0.7f && c.r < 0.5f; }},
      {6, "Green", [](const glm::vec4& c) { return c.g > 0.6f && c.r < 0.5f && c.b < 0.5f; }},
      {8, "Pink", [](const glm::vec4& c) { return c.r > 0.8f && c.b > 0.5f && c.g < 0.6f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    profile().SetInt(key::Item, c.item);
    profile().SetInt(key::CachePurchased(c.item), 1);
    LoadGame();
    EXPECT_EQ(SkinTable::inst->At(c.item)->name, c.name);
    EXPECT_TRUE(c.looks(Worn("Bull/Body")));
    EXPECT_EQ(Worn("Bull/Head/Skull"), Worn("Bull/Body"));
  }
}

// The coin shop's random unlock selects what it picked, and the bull on screen wears it then.
TEST_F(SkinsTest, ARandomUnlockDressesTheBullInItsPick) {
  profile().SetInt(key::Coin, 400);
  LoadGame();
  ASSERT_TRUE(At("Canvas/Main/Shop")->GetComponent<Button>()->Press());
  engine().RunFrames(2);
  ASSERT_TRUE(At("Canvas/Shop/ShopBody/Skins/Unlock")->GetComponent<Button>()->Press());
  engine().RunFrames(60 * 3);
  const int item = profile().GetInt(key::Item);
  ASSERT_GT(item, 0) << "a locked skin was picked";
  EXPECT_EQ(profile().GetInt(key::SkinPurchased(item)), 1);
  EXPECT_EQ(Worn("Bull/Body"), SkinTable::inst->MaterialOf(item)->color());
  EXPECT_EQ(Worn("Bull/LegBL"), Worn("Bull/Body"));
}

}  // namespace
}  // namespace hd::game
