// Boxes: the hurdle power is taken first and the box gives way only while more than 2 is left.
#include "game/box.h"

#include <ostream>

#include "obstacle_fixture.h"
#include "platform/render/particle_system.h"

namespace hd::game {
namespace {

using testing::Body;
using testing::BoxShape;
using testing::json;
using testing::Obj;

// Drives the bull into a crate's trigger for one physics step and checks the power taken, the
// run's state, the feedback and what becomes of the crate. The Box component sits on the trigger
// child while the rigid body is on the parent, so a knock removes the child and frees the parent.
// Hit does the contact, and a further engine step is needed before looking for removed objects.
// This mass goes into the crate and into the speed expected after the push.
constexpr float kBodyMass = 5.0f;

// A box body at z = 0 on frozen constraints, with its larger trigger volume as child.
json BoxObject(float hurdle, const std::string& name = "Crate") {
  // The trigger spans z = -2 to 2 and the body only -0.5 to 0.5, which leaves room to touch one
  // without the other.
  json trigger =
      Obj("Trigger", {}, {BoxShape({2, 2, 4}, true), {{"type", "Box"}, {"_hurdlePower", hurdle}}});
  return Obj(name, {0, 0.5f, 0}, {Body(false, kBodyMass, true), BoxShape({1, 1, 1})},
             {{"children", {trigger}}});
}

class BoxTest : public testing::RunTest {
 protected:
  // Into the trigger but clear of the body, then back out before the next step.
  void Hit(float z = -2.4f) {
    // At -2.4 the 2-long bull covers -3.4 to -1.4: inside the trigger, short of the body.
    BullTo({0, 0.5f, z});
    Bull().transform().SetPosition(kParked);
  }
};

// left is power minus hurdle, and ends is true when left is 2 or less.
struct PowerCase {
  float power, hurdle, left;
  bool ends;
  friend std::ostream& operator<<(std::ostream& o, const PowerCase& c) {
    return o << "power " << c.power << " against " << c.hurdle;
  }
};

class BoxPowerTest : public BoxTest, public ::testing::WithParamInterface<PowerCase> {};

TEST_P(BoxPowerTest, TheTestFollowsTheSubtraction) {
  const PowerCase c = GetParam();
  Load({BoxObject(c.hurdle)}, c.power);
  Hit();
  EXPECT_FLOAT_EQ(bull->_bullPower, c.left);
  EXPECT_EQ(RunEnded(), c.ends);
  // Outline and haptic pulse come with both outcomes, so they are checked outside the branch
  // below.
  EXPECT_EQ(HornOutline().enabled(), true);
  EXPECT_EQ(HornOutline().color, bull->_hitcolor);
  EXPECT_EQ(Haptics(), 1);
  engine().Step();  // end of frame has passed: removals are done
  EXPECT_EQ(At("Crate/Trigger") != nullptr, c.ends) << "the trigger goes only when knocked";
  ASSERT_NE(At("Crate"), nullptr) << "the body always stays";
  if (c.ends) {
    EXPECT_TRUE(At("Bull/Hit")->GetComponent<ParticleSystem>()->isPlaying());
    EXPECT_TRUE(BullAnim().IsTriggerSet(anim::Death2));
    EXPECT_FALSE(Playing(sound::Box));
  } else {
    EXPECT_TRUE(Playing(sound::Box));
    EXPECT_TRUE(BullAnim().GetBool(anim::Run));
    EXPECT_TRUE(BullAnim().IsTriggerSet(anim::Hit));
  }
}

// 7 - 5 leaves exactly 2, which still stops the bull, while 2.5 gets through. 3 - 5 leaves -2,
// showing that power isn't clamped at zero.
INSTANTIATE_TEST_SUITE_P(Thresholds, BoxPowerTest,
                         ::testing::Values(PowerCase{7.0f, 5.0f, 2.0f, true},
                                           PowerCase{7.5f, 5.0f, 2.5f, false},
                                           PowerCase{3.0f, 5.0f, -2.0f, true},
                                           PowerCase{40.0f, 5.0f, 35.0f, false}));

TEST_F(BoxTest, AKnockedBoxIsFreedAndPushedDownTheTrack) {
  // The default power of 20 leaves 15, well over the limit, so the crate is knocked.
  Load({BoxObject(5.0f)});
  Hit();
  auto* body = At("Crate")->GetComponent<RigidBody>();
  EXPECT_FALSE(body->constraints.any());
  StepPhysics(1);
  // 1500 for one 0.02 s step: 30 / mass along world z; no other sideways pull.
  EXPECT_NEAR(body->velocity().z, 1500.0f * 0.02f / kBodyMass, 0.05f);
  EXPECT_NEAR(body->velocity().x, 0.0f, 1e-4f);
  const float z = At("Crate")->transform().position().z;
  StepPhysics(10);
  EXPECT_GT(At("Crate")->transform().position().z, z);
}

TEST_F(BoxTest, AStoppingBoxStaysInPlace) {
  // 7 - 5 = 2 is not enough, so the body must keep its constraints through the steps that follow.
  Load({BoxObject(5.0f)}, 7.0f);
  Hit();
  StepPhysics(20);
  auto* body = At("Crate")->GetComponent<RigidBody>();
  EXPECT_TRUE(body->constraints.any());
  EXPECT_FLOAT_EQ(At("Crate")->transform().position().z, 0.0f);
}

TEST_F(BoxTest, ATriggerCutLooseFromItsBodyIgnoresTheBull) {
  Load({BoxObject(5.0f)}, 7.0f);
  // Passing true keeps the world position, so the bull still reaches the trigger where it was.
  At("Crate/Trigger")->transform().SetParent(nullptr, true);
  StepPhysics(1);
  const float offset = Rig().offset.z;
  Hit();
  EXPECT_FLOAT_EQ(bull->_bullPower, 7.0f);
  EXPECT_FALSE(RunEnded());
  EXPECT_FLOAT_EQ(Rig().offset.z, offset) << "no camera kick";
  EXPECT_FALSE(HornOutline().enabled());
  EXPECT_EQ(Haptics(), 0);
  // Removal waits for the end of the frame, so checking before this step would prove nothing.
  engine().Step();
  EXPECT_NE(At("Trigger"), nullptr);
}

TEST_F(BoxTest, OnlyThePlayerSetsItOff) {
  // Overlaps the trigger's near edge at z = -2 as the bull would, but is not tagged as the player.
  Load({BoxObject(5.0f), Obj("Stray", {0, 0.5f, -2.4f}, {Body(true, 1.0f), BoxShape({1, 1, 1})},
                             {{"tag", "Untagged"}})},
       7.5f);
  StepPhysics(2);
  EXPECT_FLOAT_EQ(bull->_bullPower, 7.5f);
  EXPECT_NE(At("Crate/Trigger"), nullptr);
}

TEST_F(BoxTest, ASecondHitDuringTheKickTakesPowerButGivesNoNewKick) {
  Load({BoxObject(5.0f, "A"),
        [] {
          json b = BoxObject(5.0f, "B");
          // Moves B's trigger to z = 8 to 12, out of reach of the first hit.
          b["position"] = testing::V({0, 0.5f, 10});
          return b;
        }()},
       30.0f);
  const float rest = Rig().offset.z;
  Hit();
  EXPECT_FLOAT_EQ(Rig().offset.z, rest - 3.0f);
  // The bull now covers 6.6 to 8.6 and touches only B. Power goes 30, 25, 20, but the offset stays
  // at 3 below rest where a second kick would make it 6.
  Hit(7.6f);
  EXPECT_FLOAT_EQ(bull->_bullPower, 20.0f);
  EXPECT_FLOAT_EQ(Rig().offset.z, rest - 3.0f) << "one kick at a time";
}

TEST_F(BoxTest, TheBoxThatUsesUpThePowerInTheBarrierDashIsAWin) {
  Load({BoxObject(5.0f)}, 7.0f);
  // Set after Load, which is what fills in bull. Without the flag the 2 left over would end the
  // run with Death2.
  bull->CheckBarrier_finish = true;
  Hit();
  EXPECT_TRUE(RunEnded());
  EXPECT_TRUE(BullAnim().GetBool(anim::Idle));
  EXPECT_FALSE(BullAnim().IsTriggerSet(anim::Death2));
  EXPECT_TRUE(Playing(sound::Win));
}

TEST_F(BoxTest, NoPulseWithVibrationOff) {
  profile().SetInt(key::Vibrate, 0);
  Load({BoxObject(5.0f)});
  Hit();
  // 20 - 5 = 15 proves the hit took place, so the missing pulse is down to the setting.
  EXPECT_FLOAT_EQ(bull->_bullPower, 15.0f);
  EXPECT_EQ(Haptics(), 0);
}

}  // namespace
}  // namespace hd::game
