// The weapon caches: set-up of covers, lock marks and prices, purchases with their message and
// countdown, and dressing the bull for owned slots.
#include "game/bull_control.h"
#include "game/skin_table.h"
#include "game/vocab.h"
#include "game/weapon_caches.h"
#include "game_fixture.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/text.h"

namespace hd::game {
namespace {

using nlohmann::json;
using testing::GameTest;

constexpr int kSlots = 6;
// Indexed by slot, so it needs one entry for each of the kSlots slots. Tests compare labels and
// balances against these numbers.
const std::vector<int> kPrices{0, 300, 500, 800, 1200, 2000};

// Builds the parallel lists in one loop, so index n in each of them refers to slot n and to entry
// n of the skin table. Adding a slot means extending kSlots and kPrices together, or the price
// lookup runs past its end.
json CachesScene() {
  json slots = json::array();
  json covers = json::array(), locks = json::array(), labels = json::array(),
       pictures = json::array(), materials = json::array(), skins = json::array();
  for (int n = 0; n < kSlots; ++n) {
    const std::string s = "Caches/Slot" + std::to_string(n);
    slots.push_back({{"name", "Slot" + std::to_string(n)},
                     {"children",
                      {{{"name", "Picture"}, {"components", {{{"type", "Image"}}}}},
                       {{"name", "Cover"}},
                       {{"name", "Lock"}},
                       {{"name", "Price"}, {"components", {{{"type", "Text"}}}}}}}});
    covers.push_back(s + "/Cover");
    locks.push_back(s + "/Lock");
    labels.push_back(s + "/Price");
    pictures.push_back(s + "/Picture");
    // The red channel grows by 0.1 per slot, so slot 3 has 0.3 and no two materials share a
    // colour. A picture tinted from the wrong entry would therefore show up in the colour test.
    materials.push_back({{"name", "Skin" + std::to_string(n)},
                         {"components", {{{"type", "Material"}, {"color", {0.1 * n, 0, 0, 1}}}}}});
    skins.push_back({{"name", "Skin" + std::to_string(n)},
                     {"material", "Materials/Skin" + std::to_string(n)},
                     {"cashPrice", kPrices[static_cast<std::size_t>(n)]}});
  }
  // The alert is a sibling of the slots, not a child of one, and starts inactive, so a visible
  // alert must come from a press.
  slots.push_back({{"name", "Alert"}, {"active", false}, {"components", {{{"type", "Text"}}}}});
  return {{"objects",
           {{{"name", "Audio"},
             {"components",
              {{{"type", "AudioManager"}, {"sounds", {{{"SoundName", "btn"}, {"clip", "btn"}}}}}}}},
            {{"name", "UI"},
             {"children",
              {{{"name", "Total"}, {"components", {{{"type", "Text"}}}}},
               {{"name", "ShopCash"}, {"components", {{{"type", "Text"}}}}}}}},
            {{"name", "GM"},
             {"components",
              {{{"type", "GameManager"},
                {"totalcashtxt", "UI/Total"},
                {"shopcashtext", "UI/ShopCash"}}}}},
            {{"name", "Materials"},
             {"components", {{{"type", "SkinTable"}, {"skins", skins}}}},
             {"children", materials}},
            {{"name", "Bull"},
             {"components",
              {{{"type", "MeshRenderer"}, {"material", "Materials/Skin0"}},
               {{"type", "BullControl"}, {"bullmesh", "Bull"}}}}},
            {{"name", "Caches"},
             {"components",
              {{{"type", "WeaponCaches"},
                {"buyAlert", "Caches/Alert"},
                {"unlockbtnImg", pictures},
                {"blackbtn", covers},
                {"lockbtn", locks},
                {"WeaponText", labels}}}},
             {"children", slots}}}}};
}

class CachesTest : public GameTest {
 protected:
  // Write the profile values a test depends on before calling this, because the set-up reads them
  // while the scene starts. The step lets that start-up run before the instance is fetched. A
  // failed assertion here leaves only Load, not the test that called it.
  void Load(json scene = CachesScene()) {
    profile().SetInt(key::Sound, 1);
    engine().LoadSceneFromJson(scene, "caches_scene.json", 1);
    engine().Step();
    caches = WeaponCaches::inst.Get();
    ASSERT_NE(caches, nullptr);
  }
  GameObject* At(const std::string& path) { return engine().FindByPath(path); }
  std::string Slot(int n) { return "Caches/Slot" + std::to_string(n); }
  bool Shown(const std::string& path) { return At(path)->activeSelf(); }
  std::string TextAt(const std::string& path) { return At(path)->GetComponent<Text>()->GetText(); }
  bool AlertShown() { return Shown("Caches/Alert"); }
  std::string Alert() { return TextAt("Caches/Alert"); }
  // Identifies the worn material by the name of the object that holds it, Skin0 to Skin5, so it
  // can be compared with a slot number.
  std::string BullSkin() {
    return At("Bull")->GetComponent<MeshRenderer>()->GetMaterial()->gameObject().name();
  }
  // Needs the scene's Audio object: without a manager there is nothing to dereference.
  bool BtnPlaying() { return AudioManager::instance->Find("btn")->source->isPlaying(); }

  WeaponCaches* caches = nullptr;
};

TEST_F(CachesTest, SetUpShowsReleasesOwnershipAndPrices) {
  profile().SetInt(key::CacheUnlocked(2), 1);
  profile().SetInt(key::CacheUnlocked(3), 1);
  profile().SetInt(key::CachePurchased(3), 1);
  profile().SetInt(key::CachePurchased(4), 2);  // only an exact 1 shows as owned
  Load();
  EXPECT_EQ(profile().GetInt(key::Black), 0);
  // A count of 0 alone could also be read from an absent key. This shows that the set-up stored
  // it.
  EXPECT_TRUE(profile().HasKey(key::Black));
  struct Row {
    bool cover, lock;
    std::string label;
  };
  // Slot 2 is released but not bought, so its cover is gone while lock and price stay. Slot 4
  // holds a 2, which does not show as owned, so it keeps cover, lock and price. Slot 0 shows as
  // owned with no key set.
  const Row want[kSlots] = {{false, false, ""}, {true, true, "300"},  {false, true, "500"},
                            {false, false, ""}, {true, true, "1200"}, {true, true, "2000"}};
  for (int n = 0; n < kSlots; ++n) {
    EXPECT_EQ(Shown(Slot(n) + "/Cover"), want[n].cover) << "slot " << n;
    EXPECT_EQ(Shown(Slot(n) + "/Lock"), want[n].lock) << "slot " << n;
    EXPECT_EQ(TextAt(Slot(n) + "/Price"), want[n].label) << "slot " << n;
  }
}

TEST_F(CachesTest, AStoredReleaseCountIsKept) {
  profile().SetInt(key::Black, 3);
  // Set-up writes the count only when none is stored, so loading the scene must not put the 3 back
  // to 0.
  Load();
  EXPECT_EQ(profile().GetInt(key::Black), 3);
}

TEST_F(CachesTest, APurchaseNeedsAtLeastThePrice) {
  struct Case {
    int cash;
    bool bought;
  };
  // The two balances bracket slot 1's price of 300: equal cash is enough, and one less is refused.
  for (const Case c : {Case{300, true}, Case{299, false}}) {
    SCOPED_TRACE(c.cash);
    // The profile outlives each Load. Without this reset the second case would find slot 1 already
    // bought by the first and would select it instead of refusing.
    for (int n = 0; n < kSlots; ++n) profile().SetInt(key::CachePurchased(n), 0);
    profile().SetInt(key::Cash, c.cash);
    profile().SetInt(key::Item, 0);
    Load();
    caches->PurchaseWeapons(1);
    EXPECT_TRUE(BtnPlaying());
    EXPECT_TRUE(AlertShown());
    EXPECT_EQ(Alert(), c.bought ? "Buy Successfully!" : "Not Enough Cash!");
    EXPECT_EQ(profile().GetInt(key::Cash), c.bought ? 0 : c.cash);
    EXPECT_EQ(profile().GetInt(key::CachePurchased(1)), c.bought ? 1 : 0);
    EXPECT_EQ(profile().GetInt(key::Item), c.bought ? 1 : 0);
    EXPECT_EQ(Shown(Slot(1) + "/Lock"), !c.bought);
    EXPECT_EQ(TextAt(Slot(1) + "/Price"), c.bought ? "" : "300");
    EXPECT_EQ(BullSkin(), "Skin0") << "a purchase selects but does not dress the bull";
    // At 60 frames a second the message's 1.5 seconds are 90 frames. It is checked at frame 89 and
    // again at frame 91, which leaves one frame of slack on either side.
    engine().RunFrames(89);  // 1.48 s
    EXPECT_TRUE(AlertShown());
    engine().RunFrames(2);
    EXPECT_FALSE(AlertShown());
  }
}

TEST_F(CachesTest, EachFailedAttemptKeepsTheMessageFor1Point5SecondsMore) {
  profile().SetInt(key::Cash, 10);
  Load();
  caches->PurchaseWeapons(2);
  // One second in, the first message still has half a second to run when the second attempt
  // arrives.
  engine().RunFrames(60);
  ASSERT_TRUE(AlertShown());
  caches->PurchaseWeapons(3);
  EXPECT_EQ(Alert(), "Not Enough Cash!");
  engine().RunFrames(60);  // 2 s after the first: its hide was cancelled
  EXPECT_TRUE(AlertShown());
  // This makes 89 frames since the second attempt, just short of its 90. Two more frames pass the
  // limit, so the message is timed from the latest attempt alone.
  engine().RunFrames(29);
  EXPECT_TRUE(AlertShown());
  engine().RunFrames(2);
  EXPECT_FALSE(AlertShown());
  EXPECT_EQ(profile().GetInt(key::Cash), 10);
}

TEST_F(CachesTest, TheCountdownRunsFortyStepsFromTheOldBalanceThenShowsTheNewOne) {
  profile().SetInt(key::Cash, 1000);
  Load();
  // Puts the starting balance on the label by hand, so a frame that has not yet written the label
  // still reads 1000 and the expected list holds either way.
  At("UI/ShopCash")->GetComponent<Text>()->SetText("1000");
  caches->PurchaseWeapons(1);
  // The stored balance drops at once. Only the label lags behind while it counts.
  EXPECT_EQ(profile().GetInt(key::Cash), 700);
  std::vector<std::string> seen;
  for (int f = 0; f < 60; ++f) {
    engine().Step();
    const std::string s = TextAt("UI/ShopCash");
    // Records changes only, so the frames left over after the count ends repeat 700 without adding
    // entries.
    if (seen.empty() || seen.back() != s) seen.push_back(s);
  }
  // One label per frame: 1000 down to 961; the last step writes 960 and at once the balance.
  std::vector<std::string> want;
  // Forty labels from 1000 to 961, then the stored balance of 1000 - 300 = 700, make 41 entries.
  for (int v = 1000; v >= 961; --v) want.push_back(std::to_string(v));
  want.push_back("700");
  EXPECT_EQ(seen, want);
  EXPECT_EQ(TextAt("UI/Total"), "700");
}

TEST_F(CachesTest, ASecondPurchaseRestartsTheCountFromTheNewerBalance) {
  profile().SetInt(key::Cash, 1000);
  Load();
  caches->PurchaseWeapons(1);  // 1000 -> 700
  // Stops the first count well before its fortieth step, so it is still running when the second
  // purchase is made.
  engine().RunFrames(10);
  caches->PurchaseWeapons(2);  // 700 -> 200
  engine().Step();
  // Both counts now start from 700: the first is at its step 10, the second at step 0.
  const std::string label = TextAt("UI/ShopCash");
  // Ten steps down from 700 is 690, and step 0 is 700. Either is accepted, so the test does not
  // depend on which count writes the label last in a frame.
  EXPECT_TRUE(label == "690" || label == "700") << label;
  // Sixty frames outlast both counts. Each ends by showing the stored balance, 1000 - 300 - 500 =
  // 200, so the order in which they finish does not matter.
  engine().RunFrames(60);
  EXPECT_EQ(TextAt("UI/ShopCash"), "200");
  EXPECT_EQ(TextAt("UI/Total"), "200");
}

TEST_F(CachesTest, PressingAnOwnedSlotDressesTheBullAtOnce) {
  struct Case {
    int slot, stored;  // the slot's ownership value; slot 0 needs none
  };
  // A stored 2 is treated as owned when the slot is pressed, although the set-up shows only an
  // exact 1 as owned.
  for (const Case c : {Case{0, 0}, Case{2, 1}, Case{3, 2}}) {
    SCOPED_TRACE(c.slot);
    // Starts from a selection that no case uses, so each press has to change it. The 50 in cash is
    // below the prices of slots 2 and 3, so neither could be bought instead.
    profile().SetInt(key::Item, 5);
    profile().SetInt(key::Cash, 50);
    profile().SetInt(key::CachePurchased(c.slot), c.stored);
    Load();
    caches->PurchaseWeapons(c.slot);
    EXPECT_EQ(profile().GetInt(key::Item), c.slot);
    EXPECT_EQ(BullSkin(), "Skin" + std::to_string(c.slot));
    EXPECT_FALSE(AlertShown());
    EXPECT_EQ(profile().GetInt(key::Cash), 50);
  }
}

TEST_F(CachesTest, ASlotOutsideZeroToFiveOnlyClicks) {
  // One past the last slot and one before the first. The 10000 in cash exceeds each price, so a
  // refusal cannot come from the balance.
  for (int slot : {6, -1}) {
    SCOPED_TRACE(slot);
    profile().SetInt(key::Item, 0);
    profile().SetInt(key::Cash, 10000);
    Load();
    caches->PurchaseWeapons(slot);
    EXPECT_TRUE(BtnPlaying());
    EXPECT_FALSE(AlertShown());
    EXPECT_EQ(profile().GetInt(key::Item), 0);
    EXPECT_EQ(profile().GetInt(key::Cash), 10000);
  }
}

TEST_F(CachesTest, MissingBullAudioAndPricesAreSkipped) {
  json scene = CachesScene();
  auto& objects = scene["objects"];
  for (auto it = objects.begin(); it != objects.end();) {
    const std::string n = (*it)["name"];
    // erase returns the element after the removed one, so the iterator moves on by itself only
    // when the object is kept. Advancing in both cases would skip an object.
    it = (n == "Audio" || n == "Bull") ? objects.erase(it) : it + 1;
  }
  // A table of two skins: the slots past it have no price.
  for (auto& o : objects)
    if (o["name"] == "Materials") o["components"][0]["skins"].get_ref<json::array_t&>().resize(2);
  profile().SetInt(key::Cash, 1000);
  profile().SetInt(key::CachePurchased(1), 1);
  Load(scene);
  EXPECT_EQ(TextAt(Slot(4) + "/Price"), "") << "no price to show";
  caches->PurchaseWeapons(1);  // owned: selects, nothing to dress
  EXPECT_EQ(profile().GetInt(key::Item), 1);
  caches->PurchaseWeapons(4);  // no price: not for sale
  EXPECT_EQ(profile().GetInt(key::Cash), 1000);
  EXPECT_EQ(profile().GetInt(key::CachePurchased(4)), 0);
}

// Slot n shows entry n of the skin table: its material's colour and its cash price; an entry
// the cash shop does not sell shows no price and stays unbought, whatever the balance.
TEST_F(CachesTest, EachSlotShowsItsSkinsColourAndPrice) {
  json scene = CachesScene();
  for (auto& o : scene["objects"])
    if (o["name"] == "Materials") o["components"][0]["skins"][4]["cashPrice"] = Skin::kNotForCash;
  profile().SetInt(key::CacheUnlocked(4), 1);
  // Far above the highest price of 2000, so only the mark can cause the refusal.
  profile().SetInt(key::Cash, 100000);
  Load(scene);
  for (int n = 0; n < kSlots; ++n) {
    const glm::vec4 want = SkinTable::inst->MaterialOf(n)->color();
    EXPECT_EQ(At(Slot(n) + "/Picture")->GetComponent<Image>()->color(), want) << "slot " << n;
  }
  EXPECT_EQ(TextAt(Slot(5) + "/Price"), "2000");
  EXPECT_EQ(TextAt(Slot(4) + "/Price"), "");
  caches->PurchaseWeapons(4);
  EXPECT_EQ(profile().GetInt(key::Cash), 100000);
  EXPECT_EQ(profile().GetInt(key::CachePurchased(4)), 0);
  // The refused slot is not selected either.
  EXPECT_EQ(profile().GetInt(key::Item), 0);
}

}  // namespace
}  // namespace hd::game
