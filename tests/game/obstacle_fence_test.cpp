// Fences: the hurdle power is taken and the fence breaks only while more than 5 is left; the
// broken fence, its first child, is left behind either way.
#include <ostream>

#include "game/fence_detection.h"
#include "obstacle_fixture.h"

namespace hd::game {
namespace {

using testing::BoxShape;
using testing::json;
using testing::Obj;

// Runs the bull into a fence trigger for one physics step and compares the two outcomes: a broken
// fence is removed, a stopping one stays. In both, the child Broken ends up at the scene root, and
// it is switched on only if the fence gave way. The order of the children matters here, as Broken
// has to come first, ahead of Whole.
json FenceObject(float hurdle) {
  json broken = Obj("Broken", {0, 0, 0.3f}, json::array(), {{"active", false}});
  json whole = Obj("Whole", {});
  return Obj("Fence", {0, 0.5f, 0},
             {BoxShape({4, 1, 0.5f}, true), {{"type", "Fencedetection"}, {"_hurdlePower", hurdle}}},
             {{"children", {broken, whole}}});
}

// left is the power after the fence's 5 is taken; ends is true when that is 5 or less.
struct FenceCase {
  float power, left;
  bool ends;
  friend std::ostream& operator<<(std::ostream& o, const FenceCase& c) {
    return o << "power " << c.power;
  }
};

class FencePowerTest : public testing::RunTest, public ::testing::WithParamInterface<FenceCase> {};

TEST_P(FencePowerTest, NeedsMoreThanFiveLeftToBreak) {
  const FenceCase c = GetParam();
  Load({FenceObject(5.0f)}, c.power);
  // Read before the hit, as the kick pulls the offset back by 3 from here.
  const float rest = Rig().offset.z;
  BullTo({0, 0.5f, -1.0f});
  EXPECT_FLOAT_EQ(bull->_bullPower, c.left);
  EXPECT_EQ(RunEnded(), c.ends);
  EXPECT_FLOAT_EQ(Rig().offset.z, rest - 3.0f);
  EXPECT_EQ(HornOutline().color, bull->_hitcolor);
  EXPECT_EQ(Haptics(), 1);
  // Lets the frame finish so that a removed fence is really gone.
  engine().Step();
  EXPECT_EQ(At("Fence") != nullptr, c.ends) << "a broken fence goes";
  // A bare name finds it at the root; under the fence its path would be Fence/Broken.
  GameObject* broken = At("Broken");
  ASSERT_NE(broken, nullptr) << "the broken fence is detached and kept";
  EXPECT_EQ(broken->activeSelf(), !c.ends);
  EXPECT_NEAR(broken->transform().position().z, 0.3f, 1e-5f) << "it stays where it stood";
  EXPECT_EQ(Playing(sound::Wood), !c.ends);
  EXPECT_EQ(BullAnim().IsTriggerSet(anim::Hit), !c.ends);
  if (c.ends) {
    EXPECT_NE(At("Fence/Whole"), nullptr);
  }
}

// 10 - 5 leaves exactly 5 and stops the bull; 10.5 leaves 5.5 and breaks through.
INSTANTIATE_TEST_SUITE_P(Thresholds, FencePowerTest,
                         ::testing::Values(FenceCase{10.0f, 5.0f, true},
                                           FenceCase{10.5f, 5.5f, false},
                                           FenceCase{7.0f, 2.0f, true},
                                           FenceCase{70.0f, 65.0f, false}));

class FenceTest : public testing::RunTest {};

TEST_F(FenceTest, AFenceInTheBarrierDashEndsTheLevelAsAWin) {
  // 10 - 5 = 5 is too little to break the fence, so the run ends here, and the flag below turns
  // that into a win.
  Load({FenceObject(5.0f)}, 10.0f);
  bull->CheckBarrier_finish = true;
  BullTo({0, 0.5f, -1.0f});
  EXPECT_TRUE(RunEnded());
  EXPECT_TRUE(BullAnim().GetBool(anim::Idle));
  EXPECT_TRUE(Playing(sound::Win));
}

}  // namespace
}  // namespace hd::game
