// The skin shop: refresh on activation, the unlock with its running light and random pick,
// and slot selection. Also the "Coin" credit of a completed level's payout.
#include <fstream>

#include "game/bull_control.h"
#include "game/shop.h"
#include "game/weapon_caches.h"
#include "game/vocab.h"
#include "game_fixture.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace hd::game {
namespace {

using nlohmann::json;
using testing::GameTest;

constexpr int kSlots = 9;

// A shop panel, inactive like the real one until opened, with nine slots of a cover and a
// border each and the unlock button.
json ShopScene() {
  // The three lists are filled in step, so index n means the same slot in each. Covers and borders
  // are given to the shop as paths from the scene root, and these must match the names of the
  // objects built here.
  json slots = json::array();
  json covers = json::array();
  json borders = json::array();
  for (int n = 0; n < kSlots; ++n) {
    const std::string s = "Slot" + std::to_string(n);
    slots.push_back(
        {{"name", s},
         {"children",
          {{{"name", "Cover" + std::to_string(n)}, {"components", {{{"type", "Image"}}}}},
           {{"name", "Border"}, {"components", {{{"type", "Image"}}}}}}}});
    // Covers carry their slot number in the name because the Lock list is later compared by name.
    // Borders are told apart by their path alone.
    covers.push_back("Panel/" + s + "/Cover" + std::to_string(n));
    borders.push_back("Panel/" + s + "/Border");
  }
  // The unlock button joins the same array as the slots and so becomes their sibling, at
  // "Panel/Unlock".
  slots.push_back({{"name", "Unlock"}, {"components", {{{"type", "Button"}}}}});
  return {{"objects",
           {{{"name", "Panel"},
             {"active", false},
             {"components",
              {{{"type", "Shop"},
                {"Blackbtn", covers},
                {"Borderbtn", borders},
                {"UnlockUiBtn", "Panel/Unlock"}}}},
             {"children", slots}}}}};
}

class ShopTest : public GameTest {
 protected:
  // Leaves the panel closed, so profile values set before Open() are the ones the shop reads
  // first. Tests that load again in a loop get a new panel each time, and the old shop pointer is
  // stale until Open() replaces it.
  void Load() {
    engine().LoadSceneFromJson(ShopScene(), "shop_scene.json", 1);
    engine().Step();
    panel = engine().FindByPath("Panel");
    ASSERT_NE(panel, nullptr);
  }
  // Activation is what makes the shop read the profile and redraw itself, so calling this again
  // after closing the panel serves as a refresh.
  void Open() {
    panel->SetActive(true);
    shop = panel->GetComponent<Shop>();
  }
  void Own(std::initializer_list<int> slots) {
    for (int n : slots) profile().SetInt(key::SkinPurchased(n), 1);
  }
  std::string Slot(int n) const { return "Panel/Slot" + std::to_string(n); }
  // A cover is judged by whether its image is enabled, while a border is judged by whether its
  // object is active. The shop switches the two in these different ways, so the helpers cannot be
  // merged.
  bool CoverShown(int n) {
    return engine()
        .FindByPath(Slot(n) + "/Cover" + std::to_string(n))
        ->GetComponent<Image>()
        ->enabled();
  }
  bool BorderShown(int n) { return engine().FindByPath(Slot(n) + "/Border")->activeSelf(); }
  std::vector<int> Borders() {
    std::vector<int> lit;
    for (int n = 0; n < kSlots; ++n)
      if (BorderShown(n)) lit.push_back(n);
    return lit;
  }
  // An entry whose object no longer exists is listed as "(gone)", so a stale reference shows up in
  // the comparison.
  std::vector<std::string> LockNames() {
    std::vector<std::string> names;
    for (auto& o : shop->Lock) names.push_back(o ? o->name() : "(gone)");
    return names;
  }
  bool UnlockInteractable() { return shop->UnlockUiBtn->isInteractable(); }

  GameObject* panel = nullptr;
  Shop* shop = nullptr;
};

TEST_F(ShopTest, FirstOpeningOnAFreshProfileOwnsSlotZeroOnly) {
  Load();
  EXPECT_FALSE(profile().HasKey(key::Item)) << "the closed panel's shop is not created yet";
  Open();
  EXPECT_EQ(Shop::Instance.Get(), shop);
  // The value 0 alone would not prove that anything was written, so the presence of the entry is
  // checked as well.
  EXPECT_TRUE(profile().HasKey(key::Item));
  EXPECT_EQ(profile().GetInt(key::Item), 0);
  EXPECT_EQ(profile().GetInt(key::SkinPurchased(0)), 1);
  EXPECT_FALSE(CoverShown(0));
  for (int n = 1; n < kSlots; ++n) EXPECT_TRUE(CoverShown(n)) << n;
  EXPECT_EQ(Borders(), std::vector<int>{0});
  EXPECT_EQ(LockNames(), (std::vector<std::string>{"Cover1", "Cover2", "Cover3", "Cover4", "Cover5",
                                                   "Cover6", "Cover7", "Cover8"}));
}

TEST_F(ShopTest, ReopeningKeepsOneLockEntryPerLockedSlotAndRedrawsTheBorders) {
  profile().SetInt(key::Item, 3);
  Own({3, 5});
  Load();
  // Repeated openings would show a Lock list that grows instead of being rebuilt. Slots 0, 3 and 5
  // are owned, slot 0 being granted by the shop itself, which leaves 9 - 3 = 6 entries however
  // often the panel opens.
  for (int i = 0; i < 4; ++i) {
    Open();
    engine().Step();
    panel->SetActive(false);
    engine().Step();
  }
  EXPECT_EQ(profile().GetInt(key::Item), 3) << "a stored selection survives creation";
  Open();
  EXPECT_EQ(LockNames(),
            (std::vector<std::string>{"Cover1", "Cover2", "Cover4", "Cover6", "Cover7", "Cover8"}));
  EXPECT_EQ(Borders(), std::vector<int>{3});
  // Only an exact 1 owns a slot.
  profile().SetInt(key::SkinPurchased(1), 2);
  panel->SetActive(false);
  Open();
  EXPECT_TRUE(CoverShown(1));
  EXPECT_EQ(shop->Lock.size(), 6u);
}

TEST_F(ShopTest, UnlockWithThreeLockedSlotsRunsTheLightThenOwnsAndSelectsOne) {
  // Together with slot 0, which the shop grants, this leaves exactly slots 6, 7 and 8 to pick
  // from.
  Own({1, 2, 3, 4, 5});
  profile().SetInt(key::Item, 5);  // a border past the light's reach stays shown
  profile().SetInt(key::Coin, 400);
  Load();
  Open();
  engine().Step();
  ASSERT_EQ(shop->Lock.size(), 3u);

  shop->UnlockBtn();
  EXPECT_EQ(profile().GetInt(key::Coin), 0);
  EXPECT_FALSE(UnlockInteractable());
  // Which of the first three borders is lit, frame by frame, and for how many frames.
  std::vector<std::pair<std::vector<int>, int>> runs;
  // Looks only at the three borders the light passes over; the selected border 5 would otherwise
  // appear in every sample.
  auto light = [&] {
    std::vector<int> lit;
    for (int n = 0; n < 3; ++n)
      if (BorderShown(n)) lit.push_back(n);
    return lit;
  };
  // The first sample is taken before any step, because the press lights border 0 at once. That
  // sample counts as the first frame of its run.
  runs.push_back({light(), 1});
  for (int f = 0; f < 60; ++f) {
    engine().Step();
    // Equal samples in a row are folded into one run with a count. The 60 frames become four runs:
    // border 0, border 1, border 2, then dark for the rest.
    if (light() == runs.back().first) {
      ++runs.back().second;
    } else {
      runs.push_back({light(), 1});
    }
  }
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].first, std::vector<int>{0});
  EXPECT_EQ(runs[1].first, std::vector<int>{1});
  EXPECT_EQ(runs[2].first, std::vector<int>{2});
  EXPECT_TRUE(runs[3].first.empty());
  // 0.2 s each: a wait ends on the first frame after its time, 12 or 13 frames at 60 Hz.
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(runs[i].second, 12) << i;
    EXPECT_LE(runs[i].second, 13) << i;
  }

  const int j = profile().GetInt(key::Item);
  // The pick is random, so the test accepts any slot that was locked and checks the rest against
  // the one chosen.
  ASSERT_GE(j, 6);
  ASSERT_LE(j, 8);
  EXPECT_EQ(profile().GetInt(key::SkinPurchased(j)), 1);
  EXPECT_FALSE(CoverShown(j));
  EXPECT_FALSE(engine().FindByPath(Slot(j) + "/Cover" + std::to_string(j))->activeSelf());
  // Border 5 stays lit next to the new one, since the pick clears only the borders of slots that
  // are still locked, and slot 5 is owned.
  EXPECT_EQ(Borders(), (std::vector<int>{5, j}));
  EXPECT_EQ(shop->Lock.size(), 2u);
  EXPECT_TRUE(UnlockInteractable());
}

TEST_F(ShopTest, ThePickReachesEveryLockedSlot) {
  std::set<int> picked;
  // Fixed seeds make the test repeatable, and the loop ends as soon as all three slots have come
  // up. The profile is reset in each round, because the last unlock spent the coins and left one
  // slot fewer to choose from.
  for (std::uint64_t seed = 1; seed <= 40 && picked.size() < 3; ++seed) {
    profile().SetInt(key::Coin, 400);
    for (int n = 0; n < kSlots; ++n) profile().SetInt(key::SkinPurchased(n), n <= 5 ? 1 : 0);
    engine().random().Seed(seed);
    Load();
    Open();
    shop->UnlockBtn();
    // The light takes at most 3 * 13 = 39 frames, so the pick is done by frame 45.
    engine().RunFrames(45);
    picked.insert(profile().GetInt(key::Item));
  }
  EXPECT_EQ(picked, (std::set<int>{6, 7, 8}));
}

TEST_F(ShopTest, ThePickHidesTheBorderOfEverySlotStillLocked) {
  std::set<int> picked;
  for (std::uint64_t seed = 1; seed <= 40 && picked.size() < 3; ++seed) {
    profile().SetInt(key::Coin, 400);
    for (int n = 0; n < kSlots; ++n) profile().SetInt(key::SkinPurchased(n), n <= 5 ? 1 : 0);
    // With 7 selected and a pick of 6, border 7 must go dark because slot 7 is still locked,
    // leaving only border 6 lit. The stored selection is set in each round, as the pick overwrites
    // it.
    profile().SetInt(key::Item, 7);  // a locked slot may be selected: its border shows
    engine().random().Seed(seed);
    Load();
    Open();
    ASSERT_EQ(Borders(), std::vector<int>{7});
    shop->UnlockBtn();
    engine().RunFrames(45);
    const int j = profile().GetInt(key::Item);
    picked.insert(j);
    EXPECT_EQ(Borders(), std::vector<int>{j}) << "seed " << seed;
    std::vector<std::string> locked;
    // The two slots left over must keep their rising order in the list: a pick of 7 leaves Cover6,
    // then Cover8.
    for (int n = 6; n < kSlots; ++n)
      if (n != j) locked.push_back("Cover" + std::to_string(n));
    EXPECT_EQ(LockNames(), locked) << "seed " << seed;
  }
  EXPECT_EQ(picked, (std::set<int>{6, 7, 8}));
}

TEST_F(ShopTest, WithEverySlotOwnedAnUnlockStillTakes400AndLeavesTheButtonOff) {
  for (int n = 0; n < kSlots; ++n) Own({n});
  profile().SetInt(key::Item, 2);
  profile().SetInt(key::Coin, 1000);
  Load();
  Open();
  shop->UnlockBtn();
  engine().RunFrames(30);
  EXPECT_EQ(profile().GetInt(key::Coin), 600);
  EXPECT_EQ(Borders(), std::vector<int>{2});
  EXPECT_FALSE(UnlockInteractable()) << "only a completed pick gives the button back";
}

TEST_F(ShopTest, AnUnlockBelow400DoesNothing) {
  // One coin short of the price, to test the exact limit.
  profile().SetInt(key::Coin, 399);
  Load();
  Open();
  shop->UnlockBtn();
  // Half a second in, a running light would have moved on to border 2. Finding border 0 lit
  // therefore shows that it never started.
  engine().RunFrames(30);
  EXPECT_EQ(profile().GetInt(key::Coin), 399);
  EXPECT_EQ(Borders(), std::vector<int>{0});
  EXPECT_EQ(shop->Lock.size(), 8u);
  EXPECT_TRUE(UnlockInteractable());
}

TEST_F(ShopTest, SelectCarStoresSlotsZeroToEightOnly) {
  Load();
  Open();
  struct Case {
    int car, item;
  };
  // The order matters: 4 is stored first, so the rejected 9 and -1 can be seen to leave it alone.
  // Then 8 and 0 test both ends of the accepted range.
  for (const Case c : {Case{4, 4}, Case{9, 4}, Case{-1, 4}, Case{8, 8}, Case{0, 0}}) {
    shop->SelectCar(c.car);
    EXPECT_EQ(profile().GetInt(key::Item), c.item) << "SelectCar(" << c.car << ")";
  }
  shop->SelectCar(4);
  EXPECT_EQ(Borders(), std::vector<int>{0}) << "borders move only at the next opening";
  EXPECT_TRUE(CoverShown(4)) << "a locked slot is stored all the same";
}

TEST_F(ShopTest, AButtonPressReachesTheShopWithItsSlotNumber) {
  json scene = ShopScene();
  // The button refers to the shop by path, type name and operation name, and passes its slot
  // number as the argument. This checks that chain, where the other tests call the shop directly.
  scene["objects"][0]["children"].push_back({{"name", "Pick7"},
                                             {"components",
                                              {{{"type", "Button"},
                                                {"target", "Panel"},
                                                {"component", "Shop"},
                                                {"operation", "SelectCar"},
                                                {"argument", 7}}}}});
  engine().LoadSceneFromJson(scene, "shop_scene.json", 1);
  engine().Step();
  engine().FindByPath("Panel")->SetActive(true);
  EXPECT_TRUE(engine().FindByPath("Panel/Pick7")->GetComponent<Button>()->Press());
  EXPECT_EQ(profile().GetInt(key::Item), 7);
}

// The shipped panel body: both shops wired to their widgets, buttons carrying slot numbers, the
// bulls' prices taken from the skin table.
TEST_F(GameTest, TheShippedPanelBindsBothShopsToTheirSlots) {
  UseShippedAssets();
  profile().SetInt(key::Coin, 800);
  // Only the shop's body and the skin table are taken from the shipped templates. The panel around
  // them starts inactive, so the table is already in place when the shops come alive.
  const json scene = {
      {"objects",
       {{{"name", "Canvas"},
         {"components", {{{"type", "Canvas"}}}},
         {"children",
          {{{"name", "Shop"}, {"active", false}, {"children", {{{"template", "ui_shop"}}}}}}}},
        {{"template", "skins"}, {"name", "Skins"}}}}};
  engine().LoadSceneFromJson(scene, "panel_scene.json", 1);
  engine().Step();
  engine().FindByPath("Canvas/Shop")->SetActive(true);
  engine().Step();
  Shop* shop = Shop::Instance.Get();
  WeaponCaches* caches = WeaponCaches::inst.Get();
  ASSERT_NE(shop, nullptr);
  ASSERT_NE(caches, nullptr);
  ASSERT_NE(engine().FindByPath("Canvas/Shop/ShopBody/Cash")->GetComponent<Text>(), nullptr);
  EXPECT_EQ(shop->Blackbtn.size(), 9u);
  EXPECT_EQ(shop->Borderbtn.size(), 9u);
  for (auto& c : shop->Blackbtn) EXPECT_TRUE(c);
  for (auto& b : shop->Borderbtn) EXPECT_TRUE(b);
  ASSERT_EQ(shop->Picture.size(), 9u);
  for (auto& p : shop->Picture) EXPECT_TRUE(p);
  ASSERT_TRUE(shop->cointext);
  EXPECT_EQ(shop->cointext->GetText(), "800");
  // The bull shop has six slots against the nine of the skin shop, and each of its lists must have
  // one entry per slot.
  for (auto* list : {&caches->blackbtn, &caches->lockbtn}) {
    ASSERT_EQ(list->size(), 6u);
    for (auto& o : *list) EXPECT_TRUE(o);
  }
  EXPECT_EQ(caches->WeaponText.size(), 6u);
  EXPECT_EQ(caches->WeaponPrice.size(), 6u);
  EXPECT_EQ(caches->unlockbtnImg.size(), 6u);
  const std::string skins = "Canvas/Shop/ShopBody/Skins/";
  for (int n = 0; n < 9; ++n) {
    auto* b =
        engine().FindByPath(skins + "Slot" + std::to_string(n) + "/Tile")->GetComponent<Button>();
    ASSERT_NE(b, nullptr);
    // No skin has been bought here, yet each press stores its number, because selecting a skin
    // does not ask for ownership.
    EXPECT_TRUE(b->Press());
    EXPECT_EQ(profile().GetInt(key::Item), n);
  }
  const std::string bulls = "Canvas/Shop/ShopBody/Bulls/";
  // The loop above left 8 selected, so storing 5 and then 0 is a visible change each time. Both
  // ends of the grid are tried, and each bull is marked as bought first so that the press only has
  // to select it.
  for (int n : {5, 0}) {
    auto* b =
        engine().FindByPath(bulls + "Slot" + std::to_string(n) + "/Tile")->GetComponent<Button>();
    ASSERT_NE(b, nullptr);
    profile().SetInt(key::CachePurchased(n), 1);
    EXPECT_TRUE(b->Press());
    EXPECT_EQ(profile().GetInt(key::Item), n);
  }
  EXPECT_TRUE(engine().FindByPath(skins + "Unlock")->GetComponent<Button>()->Press());
  // The price of 400 comes off the 800 set at the start, and the text must follow within the press
  // itself, as no frame runs in between.
  EXPECT_EQ(shop->cointext->GetText(), "400");
}

// A completed level's payout credits the skin shop's balance with the cash.
TEST_F(GameTest, ACompletedLevelsPayoutAdds100Coin) {
  for (auto [k, v] : {std::pair{"Level", 0}, {"LevelText", 1}, {"Black", 5}, {"Coin", 50}})
    profile().SetInt(k, v);
  std::ifstream in(std::string(HORNDASH_SOURCE_DIR) + "/tests/game/data/flow_scene.json");
  engine().LoadSceneFromJson(json::parse(in), "flow_scene.json", 1);
  engine().Step();
  BullControl::inst->collectcash = 3;
  BullControl::inst->CheckBarrier_finish = true;
  GameManager::Inst->lvlcomplete_fail();
  // Coin grows in the very frame the cash is added, and only then.
  int cash_frame = -1, coin_frame = -1;
  // The payout comes some time after the level ends. The loop notes the first frame in which each
  // balance differs from its starting value, 0 for cash and 50 for coins, and -1 means that it has
  // not changed yet.
  for (int f = 0; f < 400; ++f) {
    engine().Step();
    if (cash_frame < 0 && profile().GetInt(key::Cash) != 0) cash_frame = f;
    if (coin_frame < 0 && profile().GetInt(key::Coin) != 50) coin_frame = f;
  }
  ASSERT_GE(cash_frame, 0);
  EXPECT_EQ(coin_frame, cash_frame);
  EXPECT_EQ(profile().GetInt(key::Cash), 3);
  // The loop runs on after the payout, so a second credit would show up as 250 instead of 50 + 100
  // = 150.
  EXPECT_EQ(profile().GetInt(key::Coin), 150) << "once per payout";
}

}  // namespace
}  // namespace hd::game
