// Level set-up: which level is shown, how it ends, where its finish goes, and the fighter
// handed to the game manager.
#include "game/fighter.h"
#include "game/vocab.h"
#include "game_fixture.h"

namespace hd::game {
namespace {

using nlohmann::json;
using testing::GameTest;

// Builds a three-level scene from JSON, lets the level manager set itself up in one engine step,
// then checks the shown level, its finish object and the fighter handed on. LevelObject makes the
// scene side of a level and LevelEntry the matching list entry; the path Levels/L plus the index
// ties the two together. Profile values are written before Load, because set-up has already used
// them when Load returns. Finish points lie at z = 100 + i, so a finish's position tells which
// level it came from.
json LevelObject(int i, bool offset_parent = false) {
  json finish = {{"name", "FinishPoint"}, {"position", {0, 0, 100 + i}}};
  json o = {{"name", "L" + std::to_string(i)}, {"active", false}, {"children", {finish}}};
  if (offset_parent) o["position"] = {50, 0, 0};
  return o;
}

json LevelEntry(int i, bool fight, float manpower = 0.0f) {
  const std::string root = "Levels/L" + std::to_string(i);
  json entry = {{"end_onfight", fight}, {"levelObj", root}, {"finishpoint", root + "/FinishPoint"}};
  // Zero leaves the key out altogether, which is how level 0 comes to have no strength of its own.
  if (manpower != 0.0f) entry["fighter_manpower"] = manpower;
  return entry;
}

class LevelManagerTest : public GameTest {
 protected:
  void SetUp() override {
    engine().assets().AddTemplate("barrier", {{"name", "BarrierFinish"}});
    // The 150 here differs from the 130 and 170 in the level entries, so a fighter's strength
    // shows where it came from.
    engine().assets().AddTemplate("fight", json::parse(R"({"name": "FightFinish", "children": [
        {"name": "MidPoint", "children": [
          {"name": "Man", "components": [{"type": "Fighter", "manpower": 150}]}]}]})"));
  }
  void Load(bool testing, int loadlvl, bool offset_level2 = false) {
    json scene = {{"objects",
                   {{{"name", "GM"}, {"components", {{{"type", "GameManager"}}}}},
                    {{"name", "Levels"},
                     {"children", {LevelObject(0), LevelObject(1), LevelObject(2, offset_level2)}}},
                    {{"name", "LM"},
                     {"components",
                      {{{"type", "LevelManager"},
                        {"testing", testing},
                        {"loadlvl", loadlvl},
                        {"barrier_finish", "barrier"},
                        {"onfight_finish", "fight"},
                        {"levels",
                         {LevelEntry(0, false), LevelEntry(1, true, 130.0f),
                          LevelEntry(2, false, 170.0f)}}}}}}}}};
    // The 1 is the scene index that a test can later pass to LoadScene to start this scene again.
    engine().LoadSceneFromJson(scene, "level test", 1);
    engine().Step();
  }
  int ShownLevel() {
    int shown = -1, count = 0;
    for (int i = 0; i < 3; ++i) {
      if (engine().FindByPath("Levels/L" + std::to_string(i))->activeSelf()) {
        shown = i;
        ++count;
      }
    }
    // No active level, or several, gives -2, which no case expects, so a second level left showing
    // fails the test as well.
    return count == 1 ? shown : -2;
  }
};

// level_key picks the list entry and level_text is the number the parity rule looks at; with
// testing on, loadlvl picks the entry instead. shown and fight are the expected results.
struct SetupCase {
  const char* what;
  int level_key, level_text;
  bool testing;
  int loadlvl;
  int shown;
  bool fight;
};

class LevelSetupTable : public LevelManagerTest, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(LevelSetupTable, ChoosesTheLevelAndItsFinish) {
  const SetupCase& c = GetParam();
  profile().SetInt(key::Level, c.level_key);
  profile().SetInt(key::LevelText, c.level_text);
  Load(c.testing, c.loadlvl);
  auto* lm = LevelManager::inst.Get();
  ASSERT_NE(lm, nullptr);
  EXPECT_EQ(lm->crnt_lvl, c.shown);
  EXPECT_EQ(ShownLevel(), c.shown);
  EXPECT_EQ(lm->current()->end_onfight, c.fight);
  ASSERT_NE(lm->finishObject(), nullptr);
  EXPECT_EQ(lm->finishObject()->name(), c.fight ? "FightFinish" : "BarrierFinish");
  EXPECT_EQ(static_cast<bool>(GameManager::Inst->fight_instance), c.fight);
  // The fighter must be the one inside the finish placed in the scene, so the pointers are
  // compared, not just the strengths.
  if (c.fight) {
    EXPECT_EQ(GameManager::Inst->fight_instance.Get(),
              engine().FindByPath("FightFinish/MidPoint/Man")->GetComponent<Fighter>());
  }
}

// Entry 0 has end_onfight false, so level_text 1 gives a barrier and 2 turns it into a fight.
// Entry 1 fights even with 3, since an odd number leaves the entry's flag alone. Level 9 is past
// the three entries and falls back to 0. Cases are named by index because test names can't hold
// the spaces and punctuation in what.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelSetupTable,
    ::testing::Values(
        SetupCase{"fresh profile: level 0 as its entry says", 0, 1, false, 0, 0, false},
        SetupCase{"the entry's own fight flag on an odd number", 1, 3, false, 0, 1, true},
        SetupCase{"even level numbers always fight", 0, 2, false, 0, 0, true},
        SetupCase{"even level numbers always fight (4)", 2, 4, false, 0, 2, true},
        SetupCase{"testing picks loadlvl over the profile", 0, 1, true, 2, 2, false},
        SetupCase{"testing still follows the parity rule", 0, 6, true, 2, 2, true},
        SetupCase{"a profile beyond the list starts over", 9, 1, false, 0, 0, false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(LevelManagerTest, TheFinishGoesToTheFinishPointsLocalPosition) {
  profile().SetInt(key::LevelText, 1);
  Load(true, 2, /*offset_level2=*/true);
  // L2 stands at x = 50, so a finish placed by world position would come out at (50, 0, 102).
  const glm::vec3 at = LevelManager::inst->finishObject()->transform().position();
  EXPECT_EQ(at, glm::vec3(0, 0, 102)) << "local coordinates, not under the moved parent";
  EXPECT_EQ(LevelManager::inst->finishObject()->transform().parent(), nullptr);
}

TEST_F(LevelManagerTest, TheParityChangeLivesOnlyInMemory) {
  profile().SetInt(key::LevelText, 2);
  Load(true, 0);
  EXPECT_TRUE(LevelManager::inst->current()->end_onfight);
  // With an odd number the entry's own flag decides; it would still read true if the first load
  // had changed the stored scene.
  profile().SetInt(key::LevelText, 3);
  engine().LoadScene(1);
  engine().RunFrames(2);
  EXPECT_FALSE(LevelManager::inst->current()->end_onfight) << "the reload starts from the scene";
}

// Each level's fighter strength replaces the finish template's; a level without one keeps it.
TEST_F(LevelManagerTest, TheFighterBringsTheLevelsStrength) {
  struct Case {
    int level, level_text;
    float manpower;
  };
  // Level 1 fights by its own flag, so 3 will do; levels 2 and 0 need an even number to get a
  // fighter at all. Level 0 sets no strength and keeps 150.
  for (const Case c : {Case{1, 3, 130.0f}, Case{2, 2, 170.0f}, Case{0, 2, 150.0f}}) {
    profile().SetInt(key::LevelText, c.level_text);
    Load(true, c.level);
    ASSERT_TRUE(GameManager::Inst->fight_instance) << c.level;
    EXPECT_EQ(GameManager::Inst->fight_instance->manpower, c.manpower) << c.level;
  }
}

TEST_F(LevelManagerTest, ForcedLevelFromTheCommandLine) {
  LevelManager::forced_level = 1;
  profile().SetInt(key::LevelText, 1);
  // loadlvl is 0 and testing is off, so an index of 1 shows the forced level winning.
  Load(false, 0);
  EXPECT_EQ(LevelManager::inst->crnt_lvl, 1);
}

}  // namespace
}  // namespace hd::game
