// The game manager: screen set-up, every command, and the level end with its payout and
// progress-bar sequences.
#include <fstream>
#include <set>
#include <sstream>

#include "game/bull_control.h"
#include "game/camera_shake.h"
#include "game/level_end.h"
#include "game/vocab.h"
#include "game/weapon_caches.h"
#include "game_fixture.h"
#include "platform/anim/animator.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact.h"
#include "platform/services/analytics_store.h"
#include "platform/services/house_ads.h"
#include "platform/services/service_hub.h"
#include "platform/ui/text.h"

namespace hd::game {
namespace {

using nlohmann::json;
using testing::GameTest;

// Parses the file anew on every call, so one test's edits cannot reach the next load. A file that
// cannot be read ends in a parse exception, because empty input is not JSON.
json FlowScene() {
  std::ifstream in(std::string(HORNDASH_SOURCE_DIR) + "/tests/game/data/flow_scene.json");
  return json::parse(in);
}

// Scene edits shared by the tests below.
void FightLevel(json& s) {
  // The edits address objects by position, so reordering flow_scene.json breaks them. Level entry
  // 0 is the one changed, which matches the stored "Level" 0 that SetUp writes.
  s["objects"][6]["components"][0]["levels"][0]["end_onfight"] = true;
}
// Adds a looping entry to the sound list, so that Src("crowd") has something to find in the tests
// that need it.
void WithCrowd(json& s) {
  s["objects"][0]["components"][0]["sounds"].push_back(
      {{"SoundName", "crowd"}, {"clip", "crowd"}, {"loop", true}});
}

// Runs the game manager in a small scene with in-memory analytics. A test first writes the profile
// values it needs, then calls Load, sets up the bull or the fighter, issues a command and steps
// the engine. The profile must come first because the screens and the start event are built from
// it during Load.
class FlowTest : public GameTest {
 protected:
  // The raw analytics pointer is taken before ownership moves into the hub, so it stays usable as
  // long as hub_ lives.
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
  // Applies the edit before the scene is built and runs one frame for the start-up work. The
  // manager is fetched again because a load replaces the scene. Anything set on the old one, such
  // as fight_instance, has to be set again.
  void Load(const std::function<void(json&)>& edit = {}) {
    json scene = FlowScene();
    if (edit) edit(scene);
    engine().LoadSceneFromJson(scene, "flow_scene.json", 1);
    engine().Step();
    gm = GameManager::Inst.Get();
    ASSERT_NE(gm, nullptr);
  }
  // The helpers below dereference what this finds, so their paths must exist in the loaded scene.
  // Looking objects up at each use also avoids holding pointers into a scene that a later load has
  // replaced.
  GameObject* At(const char* path) { return engine().FindByPath(path); }
  bool Shown(const char* path) { return At(path)->activeSelf(); }
  std::string TextAt(const char* path) { return At(path)->GetComponent<Text>()->GetText(); }
  AudioSource& Src(const char* name) { return *AudioManager::instance->Find(name)->source; }

  // The hub belongs to this class and is destroyed before the base class's engine. Unregistering
  // it here keeps the engine from holding a pointer to a dead system.
  void TearDown() override { engine().RemoveSystem(hub_.get()); }
  Fighter* Man() { return At("Ring/Man")->GetComponent<Fighter>(); }
  float Fill(const char* path) { return At(path)->GetComponent<Image>()->fillAmount(); }
  // A running total for the whole test, because the hub survives scene loads. Tests that load more
  // than once compare differences.
  int Haptics() { return hub_->controller_haptics()->soft_impacts(); }
  std::vector<ProgressionEvent> Events() { return analytics_->Events(); }

  AnalyticsStore* analytics_ = nullptr;
  std::unique_ptr<ServiceHub> hub_;
  GameManager* gm = nullptr;
};

// With "LevelText" 1 the labels read 1 and 1 + 1 = 2, and the event's second name is Level1.
// Loading must report exactly one event, as later tests count from it.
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

// The values 2 and -1 tell a comparison with one apart from a mere non-zero test: both must leave
// sound and vibration off.
TEST_F(FlowTest, OnlyAStoredOneSwitchesSoundAndVibrationOn) {
  struct Case {
    int stored;
    bool on;
  };
  for (const Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
    profile().SetInt("Sound", c.stored);
    profile().SetInt("Vibrate", c.stored);
    Load();
    EXPECT_EQ(Shown("UI/Main/SoundOn"), c.on) << c.stored;
    EXPECT_EQ(Shown("UI/Main/SoundOff"), !c.on) << c.stored;
    EXPECT_EQ(Shown("UI/Main/VibrateOn"), c.on) << c.stored;
    EXPECT_EQ(Shown("UI/Main/VibrateOff"), !c.on) << c.stored;
    gm->fight_instance = Man();
    // Earlier cases have already added to the counter, so the tap is measured from here.
    const int haptics = Haptics();
    gm->Btn("TapTap");
    EXPECT_EQ(Haptics() - haptics, c.on ? 1 : 0) << "the tap's vibration, stored " << c.stored;
  }
}

// "Level" selects the level and "LevelText" is the number shown. Using 2 and 7 makes them
// distinguishable, so a restart that advanced or mixed them up would fail.
TEST_F(FlowTest, RestartReplaysTheSameLevelAndReportsAnotherStart) {
  profile().SetInt("Level", 2);
  profile().SetInt("LevelText", 7);
  Load();
  gm->lvlcomplete_fail();
  // The panel opens 3 s after the level end, which is 180 frames at 60 Hz. The other five are
  // margin.
  engine().RunFrames(185);
  ASSERT_TRUE(Shown("UI/Fail"));
  gm->Btn("Restart");
  // The button only requests the reload, which happens at the end of a frame. gm still points into
  // the old scene, so the checks below go through the profile, LevelManager::inst and paths.
  engine().RunFrames(2);
  EXPECT_EQ(profile().GetInt("Level"), 2);
  EXPECT_EQ(profile().GetInt("LevelText"), 7);
  EXPECT_EQ(LevelManager::inst->crnt_lvl, 2);
  EXPECT_FALSE(Shown("UI/Fail")) << "a fresh scene";
  const auto events = Events();
  ASSERT_EQ(events.size(), 3u) << "start, fail, start";
  EXPECT_EQ(events[2].status, ProgressionStatus::kStart);
  EXPECT_EQ(events[2].first_name, events[0].first_name);
  EXPECT_EQ(events[2].second_name, events[0].second_name);
  EXPECT_EQ(events[2].second_name, "Level7");
}

// Showing the panel stores "rate" as 1. The second load still has "LevelText" 3, so that stored
// mark is what keeps the panel shut.
TEST_F(FlowTest, TheRatePanelShowsOnceAtLevelThree) {
  profile().SetInt("LevelText", 3);
  Load();
  EXPECT_TRUE(Shown("UI/Rate"));
  EXPECT_EQ(profile().GetInt("rate"), 1);
  engine().LoadScene(1);
  engine().RunFrames(2);
  EXPECT_FALSE(Shown("UI/Rate"));
}

// The buttons are named for the state they show, so pressing SoundOn turns sound off. The setting
// changes before the click is played: switching off silences the click, switching on lets it be
// heard.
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

// Level 3 is the last in the scene. Level 2 moves on to 3, while 3 gives a random level from 0 to
// 3. The shown number rises by one in both cases, 5 to 6 and 6 to 7.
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

// No frame runs inside the loop, so the requested reload does not happen and gm stays valid. If
// the four levels are equally likely, the chance that 200 draws miss one is about 4 in 10^25.
// Comparing the whole set also rejects a level out of range.
TEST_F(FlowTest, NextFromTheLastLevelDrawsEveryLevelIncludingTheLast) {
  Load();
  std::set<int> drawn;
  for (int i = 0; i < 200; ++i) {
    profile().SetInt("Level", 3);
    gm->Btn("Next");  // the reload waits for the end of the frame
    drawn.insert(profile().GetInt("Level"));
  }
  EXPECT_EQ(drawn, (std::set<int>{0, 1, 2, 3}));
}

// The fighter starts at 17 and a tap takes 5, giving 12, 7, 2 and -3. The fourth tap finds 2,
// which is above one, so it only subtracts. The fifth finds -3 and wins. The beating tap vibrates
// too, hence five impacts.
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

// The strength is tested before a tap subtracts. From 6 the first tap leaves 1 and the second
// finds it, so two are needed. From 1.01 the first tap leaves -3.99 but still does not win.
TEST_F(FlowTest, TheBeatingTapIsTheFirstThatFindsOneOrLess) {
  struct Case {
    float manpower;
    int taps;
  };
  for (const Case c : {Case{1.0f, 1}, Case{6.0f, 2}, Case{1.01f, 2}, Case{0.0f, 1}}) {
    Load();
    gm->fight_instance = Man();
    Man()->manpower = c.manpower;
    // The flag is static, and a true left by the previous case would end the loop before its first
    // tap.
    GameManager::completelevel = false;
    int taps = 0;
    while (!GameManager::completelevel && taps < 10) {
      gm->Btn("TapTap");
      ++taps;
    }
    EXPECT_EQ(taps, c.taps) << "manpower " << c.manpower;
  }
}

TEST_F(FlowTest, TheFightWinEffectsCome05SecondsAfterTheBeatingTap) {
  Load([](json& s) {
    FightLevel(s);
    // Gives the fighter a collider, so the test can see when the delayed step switches it off.
    s["objects"][7]["children"][0]["components"].push_back(
        {{"type", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}});
  });
  gm->fight_instance = Man();
  Man()->manpower = 1.0f;
  BullControl::inst->_bullPower = 5.0f;  // at least the fighter's remaining 1: a win
  auto* capsule = At("Ring/Man")->GetComponent<CapsuleCollider>();
  ASSERT_NE(capsule, nullptr);
  gm->Btn("TapTap");
  const double tapped = engine().time();
  EXPECT_FALSE(Shown("UI/TapTap"));
  EXPECT_TRUE(BullControl::inst->anim->GetBool(anim::IdleOnlast));
  EXPECT_FALSE(Shown("Bull/Bars/FightBar"));
  EXPECT_FALSE(Shown("Ring/Man/Bar"));
  auto* shake = At("MainCamera")->GetComponent<CameraShake>();
  // The disabled animator marks the delayed step. Until then every pass checks that no effect came
  // early, and the 2 s limit ends the loop if the step does not come.
  while (Man()->anim->enabled() && engine().time() - tapped < 2.0) {
    EXPECT_FALSE(Shown("MainCamera/WinEffect"));
    EXPECT_TRUE(capsule->enabled());
    EXPECT_FALSE(shake->enabled()) << "the level has not ended yet";
    engine().Step();
  }
  EXPECT_TRUE(Man()->knockedDown()) << "he falls from the beating tap on";
  // 0.5 s is 30 frames at 60 Hz. One frame of slack allows for the frame on which the delay is
  // noticed, and the tiny extra term for rounding.
  EXPECT_NEAR(engine().time() - tapped, 0.5, 1.0 / 60 + 1e-9);
  EXPECT_FALSE(capsule->enabled());
  EXPECT_TRUE(Shown("MainCamera/WinEffect"));
  EXPECT_TRUE(Src("win").isPlaying());
  EXPECT_TRUE(Src("bighit").isPlaying());
  EXPECT_TRUE(shake->enabled()) << "then the level ends";
  EXPECT_FALSE(GameManager::_startlevel);
  engine().RunFrames(185);
  EXPECT_TRUE(Shown("UI/Complete"));
}

TEST_F(FlowTest, APayoutOf12ShowsThirteenLabelsAndAddsTheCashOnce) {
  profile().SetInt("Black", 5);  // no bar fill after the count
  Load();
  auto* bull = BullControl::inst.Get();
  bull->collectcash = 12;
  // This flag makes the end of a barrier level a win. Without it the same call opens the fail
  // panel.
  bull->CheckBarrier_finish = true;
  gm->lvlcomplete_fail();
  engine().RunFrames(180);  // the 3 s before the panel
  EXPECT_TRUE(Shown("UI/Complete"));
  std::vector<std::string> labels;
  std::vector<std::int64_t> gaps;
  std::int64_t last_change = engine().frameIndex();
  // Records a label when its text differs after a step, with the frames since the previous change.
  // The 13 waits take 13 * 5 = 65 frames, so the window of 90 would also catch a surplus label.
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

// collectcash is left at zero, so the count has one wait of five frames and the six-frame loop
// covers it. Cash stays at 40, while the win's fixed 100 coins are still paid.
TEST_F(FlowTest, APayoutOfNothingShowsZeroAndGoesOnToTheBar) {
  profile().SetInt("Cash", 40);
  Load();
  BullControl::inst->CheckBarrier_finish = true;
  gm->lvlcomplete_fail();
  engine().RunFrames(180);
  ASSERT_TRUE(Shown("UI/Complete"));
  std::vector<std::string> labels;
  for (int f = 0; f < 6; ++f) {
    const std::string before = TextAt("UI/Complete/Payout");
    engine().Step();
    if (TextAt("UI/Complete/Payout") != before) labels.push_back(TextAt("UI/Complete/Payout"));
  }
  EXPECT_EQ(labels, std::vector<std::string>{"0"}) << "+0 is replaced in the same step";
  EXPECT_EQ(profile().GetInt("Cash"), 40);
  EXPECT_EQ(profile().GetInt("Coin"), 100);
  EXPECT_FALSE(Src("coinad").isPlaying());
  EXPECT_TRUE(Src("barfill").isPlaying()) << "the bar fill follows";
  engine().RunFrames(6);
  EXPECT_FLOAT_EQ(Fill("UI/Complete/Bar"), 0.01f);
}

// A second payout would show up as 14 cash, a second fill as 75 in "bull_img" and a second report
// as a third event.
TEST_F(FlowTest, ALevelEndsOnceEvenWhenTwoHitsEndItInOneStep) {
  profile().SetInt("bull_img", 25);
  Load();
  BullControl::inst->CheckBarrier_finish = true;
  BullControl::inst->collectcash = 7;
  gm->lvlcomplete_fail();
  gm->lvlcomplete_fail();
  // 180 frames to the panel, 8 waits for the labels +0 to +6 and 7, then 26 waits of 5 frames for
  // the bar, and 10 spare.
  engine().RunFrames(180 + 8 * 5 + 26 * 5 + 10);
  EXPECT_EQ(profile().GetInt("Cash"), 7);
  EXPECT_EQ(profile().GetInt("bull_img"), 50);
  EXPECT_EQ(Events().size(), 2u) << "start and one completion";
}

// A win adds 25 to "bull_img". 75 + 25 completes the bar, so the stored value wraps to 0 and
// "Black" moves from 1 to 2, which also names the key isBlack2Off. The bar on screen stays full
// although the stored value is already 0.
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

TEST_F(FlowTest, TheFourthBarFillRunsFrom076To1ThenPlaysTheUnlock) {
  profile().SetInt("bull_img", 75);
  profile().SetInt("Black", 1);
  Load();
  EXPECT_FLOAT_EQ(Fill("UI/Complete/Bar"), 0.75f);
  BullControl::inst->CheckBarrier_finish = true;
  gm->lvlcomplete_fail();
  engine().RunFrames(180 + 5);  // the panel and the empty payout
  // The fill goes from 0.75 to 1 in steps of 0.01, so 25 changes are expected. At 5 frames a step
  // they need 125 of the 140 frames.
  std::vector<float> fills;
  bool unlock_heard = false;
  for (int f = 0; f < 140; ++f) {
    const float before = Fill("UI/Complete/Bar");
    engine().Step();
    if (Fill("UI/Complete/Bar") != before) fills.push_back(Fill("UI/Complete/Bar"));
    // Remembered as soon as it is heard, because the sound may have ended by the time the loop
    // does.
    if (Src("bullunlock").isPlaying()) unlock_heard = true;
  }
  ASSERT_EQ(fills.size(), 25u);
  EXPECT_FLOAT_EQ(fills.front(), 0.76f);
  EXPECT_FLOAT_EQ(fills.back(), 1.0f);
  EXPECT_TRUE(unlock_heard);
  EXPECT_FALSE(Src("barfill").isPlaying());
}

TEST_F(FlowTest, TheUnlockPicturesTheItemOnlyWhenTheCachesExist) {
  const glm::vec4 before{0.1f, 0.2f, 0.3f, 1.0f};
  const glm::vec4 item2{0.9f, 0.5f, 0.0f, 1.0f};
  for (const bool caches : {true, false}) {
    // The previous pass stored an unlock, leaving 0 and 2, so both values are set again before the
    // load.
    profile().SetInt("bull_img", 75);
    profile().SetInt("Black", 1);
    Load([&](json& s) {
      // Gives the notice's picture a known colour, so that "unchanged" can be checked. The chain
      // of indices must lead to UI/Complete/Notice/Picture, the path read at the end.
      s["objects"][1]["children"][3]["children"][3]["children"][0]["components"][0]["color"] = {
          before.r, before.g, before.b, before.a};
      if (!caches) return;
      json pictures = json::array();
      json objects = json::array();
      for (int n = 0; n < 6; ++n) {
        // The unlock moves "Black" from 1 to 2, so entry 2 gets the expected colour. The others
        // differ from it, which exposes an index that is off by one.
        const glm::vec4 c = n == 2 ? item2 : glm::vec4(n / 10.0f, 0, 0, 1);
        objects.push_back({{"name", "Item" + std::to_string(n)},
                           {"components", {{{"type", "Image"}, {"color", {c.r, c.g, c.b, c.a}}}}}});
        pictures.push_back("Caches/Item" + std::to_string(n));
      }
      s["objects"].push_back(
          {{"name", "Caches"},
           {"components", {{{"type", "WeaponCaches"}, {"unlockbtnImg", pictures}}}},
           {"children", objects}});
    });
    // The second pass also shows that the static handle no longer finds the caches of the scene
    // just replaced.
    ASSERT_EQ(WeaponCaches::inst.Get() != nullptr, caches);
    BullControl::inst->CheckBarrier_finish = true;
    gm->lvlcomplete_fail();
    engine().RunFrames(180 + 6 + 130);
    SCOPED_TRACE(caches ? "with caches" : "without caches");
    EXPECT_EQ(At("UI/Complete/Notice/Picture")->GetComponent<Image>()->color(),
              caches ? item2 : before);
    EXPECT_TRUE(Shown("UI/Complete/Notice"));
    // The unlock is stored with or without the caches; their absence costs just the picture.
    EXPECT_EQ(profile().GetInt("Black"), 2);
    EXPECT_EQ(profile().GetInt("isBlack2Off"), 1);
    EXPECT_EQ(profile().GetInt("bull_img"), 0);
  }
}

// With a skin table the unlock notice shows the released entry's own material colour, also
// before the shop has ever been opened.
TEST_F(FlowTest, TheUnlockPicturesTheReleasedSkinFromTheTable) {
  const glm::vec4 item2{0.2f, 0.7f, 0.4f, 1.0f};
  profile().SetInt("bull_img", 75);
  profile().SetInt("Black", 1);
  Load([&](json& s) {
    json skins = json::array();
    json holders = json::array();
    for (int n = 0; n < 3; ++n) {
      const glm::vec4 c = n == 2 ? item2 : glm::vec4(0.5f, 0, 0, 1);
      holders.push_back(
          {{"name", "Skin" + std::to_string(n)},
           {"components", {{{"type", "Material"}, {"color", {c.r, c.g, c.b, c.a}}}}}});
      // The material is referred to by scene path, so the holders have to be children of an object
      // named Skins.
      skins.push_back(
          {{"name", "S" + std::to_string(n)}, {"material", "Skins/Skin" + std::to_string(n)}});
    }
    s["objects"].push_back({{"name", "Skins"},
                            {"components", {{{"type", "SkinTable"}, {"skins", skins}}}},
                            {"children", holders}});
  });
  // With no caches in the scene, the expected colour can come from the table alone.
  ASSERT_EQ(WeaponCaches::inst.Get(), nullptr);
  BullControl::inst->CheckBarrier_finish = true;
  gm->lvlcomplete_fail();
  engine().RunFrames(180 + 6 + 130);
  EXPECT_EQ(At("UI/Complete/Notice/Picture")->GetComponent<Image>()->color(), item2);
  EXPECT_EQ(profile().GetInt("Black"), 2);
}

// CheckBarrier_finish stays false here, so the win rests on the power comparison: 17 against 17
// counts as won.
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

TEST_F(FlowTest, AFightLevelEndStopsTheCrowdAndTheRun) {
  Load([](json& s) {
    FightLevel(s);
    WithCrowd(s);
  });
  gm->fight_instance = Man();
  BullControl::inst->_bullPower = 20;  // a win: nothing else plays
  BullControl::inst->_speed_forward = 2;
  AudioManager::instance->Play("crowd");
  AudioManager::instance->Play("run");
  ASSERT_TRUE(Src("crowd").isPlaying());
  gm->lvlcomplete_fail();
  EXPECT_FALSE(Src("crowd").isPlaying());
  EXPECT_FALSE(Src("run").isPlaying());
  EXPECT_FLOAT_EQ(BullControl::inst->_speed_forward, 0.0f);
  EXPECT_FALSE(GameManager::_startlevel);
}

// 16.5 against 17 is a narrow loss. Fight and Run are set beforehand so that the checks prove they
// get cleared rather than having been false all along.
TEST_F(FlowTest, ALostFightHidesThePowerBarAndPlaysTheDeath) {
  Load(FightLevel);
  gm->fight_instance = Man();
  BullControl* bull = BullControl::inst.Get();
  bull->_bullPower = 16.5f;  // below the fighter's 17
  bull->anim->SetBool(anim::Fight, true);
  bull->anim->SetBool(anim::Run, true);
  gm->lvlcomplete_fail();
  EXPECT_FALSE(Shown("Bull/Bars")) << "the power bar's parent";
  EXPECT_TRUE(Src("death").isPlaying());
  EXPECT_FALSE(Src("win").isPlaying());
  EXPECT_FALSE(bull->anim->GetBool(anim::Fight));
  EXPECT_FALSE(bull->anim->GetBool(anim::Run));
  EXPECT_TRUE(bull->anim->IsTriggerSet(anim::Death2));
  EXPECT_EQ(Events().back().status, ProgressionStatus::kFail);
  engine().RunFrames(185);
  EXPECT_TRUE(Shown("UI/Fail"));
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

// The fail panel's hint names the cause: a run that ran out of power on the course (also on a
// fight level, before the fighter arrived) or a fight lost on strength once the contest began.
TEST_F(FlowTest, TheFailHintNamesTheCauseOfTheLoss) {
  // The second and third cases share the level type and differ in whether the contest began, so
  // the hint must follow the contest and not the kind of level.
  struct Case {
    const char* what;
    bool fight_level, contest;
    const char* hint;
  };
  for (const Case c : {Case{"course loss on a barrier level", false, false, "crashed"},
                       Case{"course loss before the fighter", true, false, "crashed"},
                       Case{"fight lost on strength", true, true, "outfought"}}) {
    SCOPED_TRACE(c.what);
    Load([&](json& s) {
      if (c.fight_level) FightLevel(s);
      // Index 3 is the bull, which the assertion after the load confirms.
      s["objects"][3]["tag"] = tag::Player;
    });
    ASSERT_EQ(At("Bull")->tag(), tag::Player);
    gm->fight_instance = Man();
    if (c.contest) {
      // This fixture adds no physics world, so the contact is made by hand and passed straight to
      // the fighter. stopped() then confirms that the contest began.
      Contact touch;
      touch.gameObject = At("Bull");
      Man()->OnContactStart(touch);
      ASSERT_TRUE(Man()->stopped());
    }
    // Zero is below the fighter's 17, so the fight levels are lost in both cases and the hint
    // alone tells them apart.
    BullControl::inst->_bullPower = 0.0f;
    gm->lvlcomplete_fail();
    engine().RunFrames(185);
    ASSERT_TRUE(Shown("UI/Fail"));
    EXPECT_EQ(TextAt("UI/Fail/Hint"), c.hint);
  }
}

// A won level shows the coins it pays beside the cash, from the moment the panel opens.
TEST_F(FlowTest, TheCompletePanelShowsTheCoinsAWinPays) {
  Load();
  BullControl::inst->CheckBarrier_finish = true;
  gm->lvlcomplete_fail();
  // 170 frames end before the panel opens at 180, when the label must still be empty. The next 15
  // pass that point.
  engine().RunFrames(170);
  EXPECT_EQ(TextAt("UI/Complete/Coins"), "");
  engine().RunFrames(15);
  ASSERT_TRUE(Shown("UI/Complete"));
  EXPECT_EQ(TextAt("UI/Complete/Coins"), "+" + std::to_string(level_end::kCoinPerWin));
  // The label is compared with the same constant the game uses, so the amount itself is pinned
  // here as well.
  EXPECT_EQ(level_end::kCoinPerWin, 100);
}

}  // namespace
}  // namespace hd::game
