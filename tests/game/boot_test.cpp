// Boot: profile defaults, the hand-over to the game scene, and the shipped scenes themselves.
#include "game/start_scene.h"
#include "game/vocab.h"
#include "game_fixture.h"

namespace hd::game {
namespace {

using testing::GameTest;

// Boots the game on its shipped assets and checks what the profile, the scenes and the long-lived
// objects look like afterwards. Loading scene 0 and running two frames is enough for the boot
// scene to fill in missing profile keys and hand over to scene 1. Other tests check that composed
// key names stay apart, that all shipped scenes and templates validate, and what survives a
// reload.
class BootTest : public GameTest {};

TEST_F(BootTest, AFreshProfileGetsTheBootDefaultsAndTheGameSceneLoads) {
  UseShippedAssets();
  engine().LoadSceneNow(0);
  engine().RunFrames(2);
  EXPECT_EQ(engine().activeSceneIndex(), 1);
  const std::pair<const char*, int> expected[] = {{"Level", 0},    {"LevelText", 1}, {"Cash", 0},
                                                  {"bull_img", 0}, {"_color", 0},    {"Sound", 1},
                                                  {"Vibrate", 1},  {"_Fogcolor", 0}, {"rate", 0}};
  for (const auto& [k, v] : expected) {
    EXPECT_TRUE(profile().HasKey(k)) << k;
    EXPECT_EQ(profile().GetInt(k), v) << k;
  }
  EXPECT_FALSE(profile().HasKey("Coin"));
  EXPECT_EQ(profile().GetInt(key::SkinPurchased(0)), 0);
  EXPECT_NE(LevelManager::inst, nullptr);
  EXPECT_NE(GameManager::Inst, nullptr);
}

// Boot may fill only the gaps: the stored values differ from the defaults, so an overwrite would
// show, and Vibrate, left unset here, must still become 1.
TEST_F(BootTest, StoredValuesSurviveTheBootScene) {
  UseShippedAssets();
  profile().SetInt("Cash", 1234);
  profile().SetInt("Sound", 0);
  profile().SetInt("LevelText", 7);
  engine().LoadSceneNow(0);
  engine().RunFrames(2);
  EXPECT_EQ(profile().GetInt("Cash"), 1234);
  EXPECT_EQ(profile().GetInt("Sound"), 0);
  EXPECT_EQ(profile().GetInt("LevelText"), 7);
  EXPECT_EQ(profile().GetInt("Vibrate"), 1);
}

TEST_F(BootTest, ComposedKeyFamiliesAreDistinct) {
  EXPECT_EQ(key::SkinPurchased(12), "IsItem12Purchased");
  EXPECT_EQ(key::CachePurchased(3), "isItem3Purchased");
  EXPECT_EQ(key::CacheUnlocked(5), "isBlack5Off");
  // The two names differ only in the case of their first letter, IsItem3Purchased and
  // isItem3Purchased, so this also shows that profile keys are case-sensitive.
  profile().SetInt(key::SkinPurchased(3), 1);
  EXPECT_EQ(profile().GetInt(key::CachePurchased(3)), 0);
}

TEST_F(BootTest, EveryShippedSceneAndTemplateLoads) {
  UseShippedAssets();
  for (int i = 0; i < engine().assets().SceneCount(); ++i)
    EXPECT_NO_THROW(engine().ValidateScene(i));
  for (const auto& t : engine().assets().TemplateNames())
    EXPECT_NO_THROW(engine().ValidateTemplate(t)) << t;
}

TEST_F(BootTest, ClassWideFlagsAndTheAudioManagerOutliveAReload) {
  UseShippedAssets();
  engine().LoadSceneNow(0);
  engine().RunFrames(2);
  // A Ref turns false once its object is destroyed, which lets the test tell the old game manager
  // from its replacement after the reload.
  Ref<GameManager> first_gm = GameManager::Inst;
  Ref<AudioManager> first_am = AudioManager::instance;
  ASSERT_TRUE(first_gm && first_am);
  // Both flags belong to the class and not to an instance, so they must stay true although the
  // manager itself is replaced.
  GameManager::overlevel = true;
  GameManager::completelevel = true;
  engine().LoadScene(1);
  engine().RunFrames(2);
  EXPECT_FALSE(first_gm);
  EXPECT_TRUE(GameManager::Inst);
  EXPECT_EQ(AudioManager::instance, first_am.Get());
  EXPECT_TRUE(GameManager::overlevel);
  EXPECT_TRUE(GameManager::completelevel);
  int managers = 0;
  for (GameObject* r : engine().RootObjects())
    managers += r->GetComponent<AudioManager>() != nullptr;
  EXPECT_EQ(managers, 1) << "the reloaded copy removed itself";
}

}  // namespace
}  // namespace hd::game
