// The game manager: screen set-up, every command, and the level end with its payout and
// progress-bar sequences.
#include <fstream>
#include <sstream>

#include "game/bull_control.h"
#include "game/vocab.h"
#include "game_fixture.h"
#include "platform/anim/animator.h"
#include "platform/services/analytics_store.h"
#include "platform/services/house_ads.h"
#include "platform/services/service_hub.h"
#include "platform/ui/text.h"

namespace hd::game {
namespace {

using nlohmann::json;
using testing::GameTest;

json FlowScene() {
  std::ifstream in(std::string(HORNDASH_SOURCE_DIR) + "/tests/game/data/flow_scene.json");
  return json::parse(in);
}

class FlowTest : public GameTest {
 protected:
  void SetUp() override {
    auto analytics = AnalyticsStore::InMemory();
    analytics_ = analytics.get();
    hub_ = std::make_unique<ServiceHub>(
        engine(), Settings{"https://example.com/horndash", "horndash-test"}, std::move(analytics));
    engine().AddSystem(hub_.get());
    for (auto [k, v] : {std::pair{"Level", 0},
                        {"LevelText", 1},
                        {"Cash", 0},
                        {"bull_img", 0},
                        {"Sound", 1},
                        {"Vibrate", 1},
                        {"rate", 0}})
      profile().SetInt(k, v);
  }
  void Load(const std::function<void(json&)>& edit = {}) {
    json scene = FlowScene();
    if (edit) edit(scene);
    engine().LoadSceneFromJson(scene, "flow_scene.json", 1);
    engine().Step();
    gm = GameManager::Inst.Get();
    ASSERT_NE(gm, nullptr);
  }
  GameObject* At(const char* path) { return engine().FindByPath(path); }
  bool Shown(const char* path) { return At(path)->activeSelf(); }
  std::string TextAt(const char* path) { return At(path)->GetComponent<Text>()->GetText(); }
  AudioSource& Src(const char* name) { return *AudioManager::instance->Find(name)->source; }

  void TearDown() override { engine().RemoveSystem(hub_.get()); }
  std::vector<ProgressionEvent> Events() { return analytics_->Events(); }

  AnalyticsStore* analytics_ = nullptr;
  std::unique_ptr<ServiceHub> hub_;
  GameManager* gm = nullptr;
};

TEST_F(FlowTest, AFreshProfileShowsTheOnButtonsAndReportsWorld0Level1) {
  Load();
  EXPECT_TRUE(Shown("UI/Main/SoundOn"));
  EXPECT_FALSE(Shown("UI/Main/SoundOff"));
  EXPECT_TRUE(Shown("UI/Main/VibrateOn"));
  EXPECT_EQ(TextAt("UI/Main/Level"), "1");
  EXPECT_EQ(TextAt("UI/Main/NextLevel"), "2");
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0].status, ProgressionStatus::kStart);
  EXPECT_EQ(Events()[0].first_name, "World0");
  EXPECT_EQ(Events()[0].second_name, "Level1");
  EXPECT_TRUE(Src("bg").isPlaying());
}

TEST_F(FlowTest, TheRatePanelShowsOnceAtLevelThree) {
  profile().SetInt("LevelText", 3);
  Load();
  EXPECT_TRUE(Shown("UI/Rate"));
  EXPECT_EQ(profile().GetInt("rate"), 1);
  engine().LoadScene(1);
  engine().RunFrames(2);
  EXPECT_FALSE(Shown("UI/Rate"));
}

TEST_F(FlowTest, SoundOnIsSilentAndSoundOffClicks) {
  Load();
  gm->Btn("SoundOn");
  EXPECT_FALSE(Src("bg").isPlaying());
  EXPECT_FALSE(Src("btn").isPlaying()) << "its own click is silent";
  EXPECT_EQ(profile().GetInt("Sound"), 0);
  EXPECT_TRUE(Shown("UI/Main/SoundOff"));
  gm->Btn("SoundOff");
  EXPECT_TRUE(Src("bg").isPlaying());
  EXPECT_TRUE(Src("btn").isPlaying());
  EXPECT_TRUE(Shown("UI/Main/SoundOn"));
}

TEST_F(FlowTest, NextCyclesTheLevels) {
  struct Case {
    int level, text;
    bool random;
  };
  for (const Case c : {Case{2, 5, false}, Case{3, 6, true}}) {
    profile().SetInt("Level", c.level);
    profile().SetInt("LevelText", c.text);
    Load();
    gm->Btn("Next");
    EXPECT_EQ(profile().GetInt("LevelText"), c.text + 1);
    if (c.random) {
      EXPECT_GE(profile().GetInt("Level"), 0);
      EXPECT_LE(profile().GetInt("Level"), 3);
    } else {
      EXPECT_EQ(profile().GetInt("Level"), 3);
    }
  }
}

TEST_F(FlowTest, TapsBeatTheFighterOnTheFirstTapAtOneOrLess) {
  Load();
  gm->fight_instance = engine().FindByPath("Ring/Man")->GetComponent<Fighter>();
  std::vector<float> seen;
  for (int i = 0; i < 4; ++i) {
    gm->Btn("TapTap");
    seen.push_back(gm->fight_instance->manpower);
  }
  EXPECT_EQ(seen, (std::vector<float>{12, 7, 2, -3}));
  EXPECT_FALSE(GameManager::completelevel);
  gm->Btn("TapTap");
  EXPECT_TRUE(GameManager::completelevel);
  EXPECT_TRUE(gm->IsScheduled("Mananimdelay"));
  EXPECT_EQ(hub_->controller_haptics()->soft_impacts(), 5);
}

TEST_F(FlowTest, APayoutOf12ShowsThirteenLabelsAndAddsTheCashOnce) {
  profile().SetInt("Black", 5);  // no bar fill after the count
  Load();
  auto* bull = BullControl::inst.Get();
  bull->collectcash = 12;
  bull->CheckBarrier_finish = true;
  gm->lvlcomplete_fail();
  engine().RunFrames(180);  // the 3 s before the panel
  EXPECT_TRUE(Shown("UI/Complete"));
  std::vector<std::string> labels;
  std::vector<std::int64_t> gaps;
  std::int64_t last_change = engine().frameIndex();
  for (int f = 0; f < 90; ++f) {
    const std::string before = TextAt("UI/Complete/Payout");
    engine().Step();
    if (TextAt("UI/Complete/Payout") != before) {
      labels.push_back(TextAt("UI/Complete/Payout"));
      gaps.push_back(engine().frameIndex() - last_change);
      last_change = engine().frameIndex();
    }
  }
  ASSERT_EQ(labels.size(), 13u);
  EXPECT_EQ(labels.front(), "+0");
  EXPECT_EQ(labels[11], "+11");
  EXPECT_EQ(labels.back(), "12") << "the last step replaces +12 with 12";
  // 13 waits of 0.08 s (1.04 s); each ends on the first frame after it, 5 frames at 60 Hz.
  EXPECT_EQ(gaps, std::vector<std::int64_t>(13, 5));
  EXPECT_EQ(profile().GetInt("Cash"), 12);
  // "Black" 5: no bar fill; the next button and the advert follow the count directly.
  EXPECT_TRUE(Shown("UI/Complete/Next"));
  EXPECT_FALSE(Src("barfill").isPlaying());
  EXPECT_FLOAT_EQ(At("UI/Complete/Bar")->GetComponent<Image>()->fillAmount(), 0.0f);
  EXPECT_EQ(hub_->house_ads()->shows(), 1);
}

TEST_F(FlowTest, ALevelEndsOnceEvenWhenTwoHitsEndItInOneStep) {
  profile().SetInt("bull_img", 25);
  Load();
  BullControl::inst->CheckBarrier_finish = true;
  BullControl::inst->collectcash = 7;
  gm->lvlcomplete_fail();
  gm->lvlcomplete_fail();
  engine().RunFrames(180 + 8 * 5 + 26 * 5 + 10);
  EXPECT_EQ(profile().GetInt("Cash"), 7);
  EXPECT_EQ(profile().GetInt("bull_img"), 50);
  EXPECT_EQ(Events().size(), 2u) << "start and one completion";
}

TEST_F(FlowTest, TheFourthBarFillUnlocksTheNextCacheItem) {
  profile().SetInt("bull_img", 75);
  profile().SetInt("Black", 1);
  Load();
  BullControl::inst->CheckBarrier_finish = true;
  gm->lvlcomplete_fail();
  engine().RunFrames(180 + 6 + 130);
  EXPECT_EQ(profile().GetInt("bull_img"), 0);
  EXPECT_EQ(profile().GetInt("Black"), 2);
  EXPECT_EQ(profile().GetInt("isBlack2Off"), 1);
  EXPECT_TRUE(Shown("UI/Complete/Notice"));
  EXPECT_FLOAT_EQ(At("UI/Complete/Bar")->GetComponent<Image>()->fillAmount(), 1.0f);
  EXPECT_TRUE(Shown("UI/Complete/Next"));
}

TEST_F(FlowTest, AFightLevelIsWonByThePowerComparison) {
  Load([](json& s) { s["objects"][6]["components"][0]["levels"][0]["end_onfight"] = true; });
  gm->fight_instance = engine().FindByPath("Ring/Man")->GetComponent<Fighter>();
  BullControl::inst->_bullPower = 17;  // equal to the fighter's power: a win
  gm->lvlcomplete_fail();
  EXPECT_EQ(Events().size(), 1u) << "no completion event for a fight win";
  engine().RunFrames(185);
  EXPECT_TRUE(Shown("UI/Complete"));
  EXPECT_FALSE(Shown("UI/Fail"));
}

TEST_F(FlowTest, ACourseLossOpensTheFailPanelAndAsksForAnAd) {
  Load();
  gm->lvlcomplete_fail();
  EXPECT_EQ(Events().back().status, ProgressionStatus::kFail);
  engine().RunFrames(185);
  EXPECT_TRUE(Shown("UI/Fail"));
  EXPECT_EQ(TextAt("UI/Fail/Caption"), "Level 1");
  EXPECT_TRUE(GameManager::overlevel);
}

}  // namespace
}  // namespace hd::game
