// What the bull takes and enters along the course: the power cap, cash counted per object,
// the finish line, the barrier run-up and the middle point, alone and together.
#include <algorithm>
#include <cmath>

#include "bull_fixture.h"
#include "game/audio_manager.h"
#include "game/fighter.h"
#include "platform/physics/collider.h"
#include "platform/ui/text.h"

namespace hd::game {
namespace {

using nlohmann::json;
using testing::BullTest;

// A bare trigger volume of the given tag and name, with the first child the run relies on.
json Volume(const std::string& name, const std::string& tag, float z, json first_child) {
  // The box is 1 deep, so a volume at z 3 spans z 2.5 to 3.5, and it is 6 wide, so a bull near x 0
  // cannot pass beside it.
  json o = {{"name", name},
            {"position", {0, 0, z}},
            {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {6, 4, 1}}}}},
            {"children", {first_child}}};
  // An empty tag leaves the key out altogether, which gives a middle point that is not also a
  // finish line.
  if (!tag.empty()) o["tag"] = tag;
  return o;
}

TEST_F(BullTest, PowerItemsAddOnlyBelowTheCapAndAreAlwaysTaken) {
  struct Case {
    const char* item;
    float power, after;
  };
  // A drink adds 10 and a pack 25, but only while the power is below 100. The test comes before
  // the adding and the sum is not cut: 95 + 25 ends at 120. A power already above the cap, such as
  // 130, is not pulled down either.
  for (const Case c : {Case{"drink", 95, 105}, Case{"drinkpack", 95, 120}, Case{"drink", 100, 100},
                       Case{"drinkpack", 100, 100}, Case{"drink", 130, 130}}) {
    Load({Copy(c.item, "Item", {0.5f, 0, 3})});
    // The child is fetched before the run because its path through the item stops working once the
    // item is gone.
    Transform* first = At("Course/Item")->transform().GetChild(0);
    ASSERT_NE(first, nullptr);
    Ref<GameObject> child = &first->gameObject();
    bull->_bullPower = c.power;
    StartRun();
    StepPhysics(12);  // 9 units/s: the bull's front reaches the item's volume
    EXPECT_FLOAT_EQ(bull->_bullPower, c.after) << c.item << " at " << c.power;
    EXPECT_EQ(At("Course/Item"), nullptr) << c.item << " removed";
    ASSERT_TRUE(child) << "the first child outlives the item";
    // Having no parent shows that the child was detached from the item, and the unchanged x of 0.5
    // shows that the detaching kept its world position.
    EXPECT_EQ(child->transform().parent(), nullptr);
    EXPECT_NEAR(child->transform().position().x, 0.5f, 1e-5f) << "left where it was";
    if (std::string(c.item) == "drinkpack") {
      EXPECT_TRUE(child->activeSelf()) << "the pack's sparkle is switched on";
    }
  }
}

TEST_F(BullTest, TwoCashObjectsEnteredInOneStepBothCount) {
  // Both objects stand at the same z, 0.3 to either side of the bull's path, so the flat front of
  // its box reaches them together.
  Load({Copy("cash", "CashL", {-0.3f, 0, 3}), Copy("cash", "CashR", {0.3f, 0, 3})});
  Ref<GameObject> burst_l = &At("Course/CashL")->transform().GetChild(0)->gameObject();
  StartRun();
  // The loop stops at the first step that counts any cash. Were the two counted in different
  // steps, it would stop at 1 and the check for 2 would fail. The limit of 50 steps keeps a miss
  // from hanging the test.
  int steps = 0;
  while (bull->collectcash == 0 && steps++ < 50) StepPhysics();
  EXPECT_EQ(bull->collectcash, 2) << "both in the same step";
  EXPECT_EQ(GameManager::Inst->collectcashtxt->GetText(), "2");
  // The loop ends in the very step that counted the cash, so a whole frame is run before the
  // objects are looked up.
  engine().Step();
  EXPECT_EQ(At("Course/CashL"), nullptr);
  EXPECT_EQ(At("Course/CashR"), nullptr);
  ASSERT_TRUE(burst_l);
  EXPECT_TRUE(burst_l->activeSelf()) << "the burst is switched on and set free";
  // The fight capsule trails the box, so these further steps let it cross the same spot, where a
  // second count would show.
  StepPhysics(20);
  EXPECT_EQ(bull->collectcash, 2) << "nothing counts twice";
}

TEST_F(BullTest, AnItemTouchedByBothOfTheBullsCollidersInOneStepCountsOnce) {
  struct Case {
    const char* tmpl;
    float power;
    int cash;
  };
  // The bull starts with a power of 20, so one drink gives 30 and one pack 45. Counted once per
  // collider they would give 40 and 70, and the cash 2.
  for (const Case c : {Case{"drink", 30, 0}, Case{"drinkpack", 45, 0}, Case{"cash", 20, 1}}) {
    Load({Copy(c.tmpl, "Item", {0, 0, 6})});
    // Both the box and the fight capsule overlap the item at once.
    T().SetPosition({0, 0, 6});
    // The run is not started: the bull was put straight onto the item, so the contacts of both
    // colliders fall into this single step.
    StepPhysics();
    EXPECT_FLOAT_EQ(bull->_bullPower, c.power) << c.tmpl;
    EXPECT_EQ(bull->collectcash, c.cash) << c.tmpl;
  }
}

TEST_F(BullTest, TheFinishLineTurnsTheBullAheadStopsTheRunSoundAndStartsTheCrowd) {
  // With the sound off, the playing checks at the end would prove nothing, so the setting is
  // stored before the scene loads.
  profile().SetInt(key::Sound, 1);
  json audio = {{"name", "Audio"},
                {"components",
                 {{{"type", "AudioManager"},
                   {"sounds",
                    {{{"SoundName", "run"}, {"clip", "run"}, {"loop", true}},
                     {{"SoundName", "crowd"}, {"clip", "crowd"}, {"loop", true}}}}}}}};
  // A child's position is relative to its parent, so the walk target lies at z 9, straight ahead
  // at x 0. The walk that follows therefore does not turn the bull away from the heading under
  // test.
  Load({audio, Volume("Line", tag::Finish, 3, {{"name", "Spot"}, {"position", {0, 0, 6}}})});
  // The run sound is started by hand, so that finding it silent later means the finish line
  // stopped it.
  AudioManager::instance->Play(sound::Run);
  T().SetEulerAngles({0, 40, 0});  // the run follows world z whatever the heading
  StartRun();
  int steps = 0;
  while (!bull->checkfinish && steps++ < 50) StepPhysics();
  ASSERT_TRUE(bull->checkfinish);
  // The walk turns by at most 0.06 rad a step, so undoing 40 degrees (about 0.7 rad) would take
  // about 12 steps. Being within 1e-5 in the very step of the entry shows that the heading was set
  // at once.
  EXPECT_NEAR(glm::dot(T().forward(), glm::vec3(0, 0, 1)), 1.0f, 1e-5f) << "facing ahead";
  EXPECT_FALSE(AudioManager::instance->Find(sound::Run)->source->isPlaying());
  EXPECT_TRUE(AudioManager::instance->Find(sound::Crowd)->source->isPlaying());
}

TEST_F(BullTest, FinishAndMidPointOnOneObjectLeaveTheBullStanding) {
  // The name makes this a middle point and the tag makes it a finish line, so one entry triggers
  // both reactions.
  json both = Volume("MidPoint", tag::Finish, 3,
                     {{"name", "Spot"}, {"position", {0, 0, 5}}, {"active", false}});
  Load({both});
  StartRun();
  StepPhysics(12);
  // A finish line alone leaves checkfinish set and a speed of 3. Here the flag is off and the
  // speed is 2, so the middle point has the last word, while the end of the run, brought by the
  // finish line, stays in force.
  EXPECT_FALSE(bull->checkfinish);
  EXPECT_FALSE(GameManager::_startlevel);
  EXPECT_FLOAT_EQ(bull->_speed_forward, 2.0f);
  EXPECT_TRUE(At("Course/MidPoint/Spot")->activeSelf()) << "the fighter's slot is switched on";
  // Only the box is switched off; the fight capsule is the collider that stays.
  EXPECT_FALSE(bull->gameObject().GetComponent<BoxCollider>()->enabled());
  EXPECT_TRUE(bull->anim->GetBool(anim::IdleOnlast));
  EXPECT_TRUE(CameraFollow::inst->CameraOnFinish);
  EXPECT_EQ(CameraFollow::inst->Object.Get(), &At("Course/MidPoint")->transform());
  EXPECT_FALSE(At("UI/Game")->activeSelf());
  const glm::vec3 standing = T().position();
  StepPhysics(30);
  // Exact equality is meant: with both the run and the walk off, nothing may write even a slightly
  // different position.
  EXPECT_EQ(T().position(), standing) << "no walk and no run";
}

TEST_F(BullTest, AMidPointWithoutAFinishLineLeavesTheBullRunningAt2) {
  // Without the finish tag nothing ends the run, so the bull keeps moving and steering, only
  // slower.
  Load({Volume("MidPoint", "", 3, {{"name", "Spot"}, {"active", false}})});
  bull->_speed_leftright = 5.0f;
  T().SetEulerAngles({0, 30, 0});
  StartRun();
  StepPhysics(12);
  ASSERT_FLOAT_EQ(bull->_speed_forward, 2.0f);
  // A quaternion and its negative describe the same rotation, so the absolute value of the dot
  // product is compared with 1.
  EXPECT_GT(std::abs(glm::dot(T().rotation(), glm::quat(1, 0, 0, 0))), 1.0f - 1e-6f)
      << "the bull's rotation is reset";
  const glm::vec3 before = T().position();
  Steer().SetValue(2.0f);
  StepPhysics();
  EXPECT_NEAR(T().position().z - before.z, 2.0f * 0.02f, 1e-5f);
  EXPECT_GT(T().position().x, before.x) << "steering still on";
}

TEST_F(BullTest, AfterTheRunUpTheBarAndTheRunInterfaceStayHidden) {
  // The barrier's run-up volume lies about 20 before it, here at z 2.5 to 3.5. The drink at z 8 is
  // therefore met when the dash is already under way.
  Load({Copy("barrier_finish", "Finish", {0, 0, 23}), Copy("drink", "Drink", {0, 0, 8})});
  StartRun();
  StepPhysics(60);
  ASSERT_TRUE(bull->CheckBarrier_finish);
  EXPECT_EQ(At("Course/Drink"), nullptr) << "items are still taken during the dash";
  // These are checked well after the dash began and after a pickup, so neither has brought the
  // interface back.
  EXPECT_FALSE(At("Bull/Hud")->activeSelf());
  EXPECT_FALSE(At("UI/Game")->activeSelf());
}

// The bull's box enters a volume first and its fight capsule a few steps later; the test
// also walks the bull back out and through the finish line again.
TEST_F(BullTest, ASecondEntryOfTheFinishLineChangesNothing) {
  json line = Volume("Line", tag::Finish, 2, {{"name", "Spot"}, {"position", {3, 0, 1}}});
  // The line is thin, z 1.75 to 2.25, so that it is soon crossed, and 10 wide, so that the walk
  // toward x 3 cannot go round it.
  line["components"][0]["size"] = {10, 4, 0.5};
  Load({line});
  bull->_speed_forward = 5.0f;
  StartRun();
  int steps = 0;
  while (!bull->checkfinish && steps++ < 50) StepPhysics();
  ASSERT_TRUE(bull->checkfinish);
  // The first entry's trigger is consumed here, so that one seen set later can only come from a
  // second entry.
  ASSERT_TRUE(bull->anim->ConsumeTrigger(anim::Walk));
  // The walk turns at 3 rad/s, which is 0.06 rad per step, plus a little for rounding. A second
  // entry that turned the bull ahead again would exceed this.
  const float max_turn = 3.0f * 0.02f + 1e-4f;
  auto walk = [&](int count, const char* phase) {
    for (int i = 0; i < count; ++i) {
      const glm::vec3 before = T().forward();
      StepPhysics();
      // Rounding can push the dot product of two unit vectors just past 1, where acos returns NaN,
      // hence the clamp.
      const float turned = std::acos(std::clamp(glm::dot(before, T().forward()), -1.0f, 1.0f));
      EXPECT_LE(turned, max_turn) << phase << " step " << i << ": the heading jumped";
      EXPECT_FALSE(bull->anim->IsTriggerSet(anim::Walk)) << phase << " step " << i;
    }
  };
  walk(15, "capsule");
  // From here the spot at (3, 0, 3) is 5 units away. The 81 steps that follow cover at most 4.86,
  // so the bull crosses the line but is still walking when the checks are made.
  T().SetPosition({0, 0, -1});  // behind the line: the walk crosses it again
  StepPhysics();
  walk(80, "back through");
  EXPECT_FLOAT_EQ(bull->_speed_forward, 3.0f);
  EXPECT_TRUE(bull->checkfinish);
}

TEST_F(BullTest, ASecondEntryOfTheMidPointChangesNothing) {
  Load({Volume("MidPoint", "", 3, {{"name", "Spot"}, {"active", false}})});
  bull->_speed_forward = 5.0f;
  StartRun();
  // The speed is a sign of the entry that can be compared exactly, because 2 is assigned and not
  // computed.
  int steps = 0;
  while (bull->_speed_forward != 2.0f && steps++ < 50) StepPhysics();
  ASSERT_FLOAT_EQ(bull->_speed_forward, 2.0f);
  ASSERT_TRUE(bull->anim->GetBool(anim::IdleOnlast));
  // What the fight and the run change after the stop, which a second entry would undo.
  bull->_speed_forward = 4.0f;
  bull->anim->SetBool(anim::IdleOnlast, false);
  At("Course/MidPoint/Spot")->SetActive(false);
  CameraFollow::inst->Object = &T();
  // The first entry reset the rotation, so a heading of 20 degrees survives only if no second
  // entry resets it again.
  T().SetEulerAngles({0, 20, 0});
  const float z = T().position().z;
  // Thirty steps at 4 units/s are 2.4 units. The assertion after them makes sure the capsule
  // really went through, since otherwise the checks below would pass without a second entry.
  StepPhysics(30);
  ASSERT_GT(T().position().z, z + 1.0f) << "the capsule has passed the volume";
  EXPECT_FLOAT_EQ(bull->_speed_forward, 4.0f);
  EXPECT_FALSE(bull->anim->GetBool(anim::IdleOnlast));
  EXPECT_FALSE(At("Course/MidPoint/Spot")->activeSelf());
  EXPECT_EQ(CameraFollow::inst->Object.Get(), &T());
  EXPECT_NEAR(T().eulerAngles().y, 20.0f, 1e-3f);
}

}  // namespace
}  // namespace hd::game
