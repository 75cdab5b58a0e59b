// The bull's run: bars and horns before and during the run, the forward run and the steering
// toward the slider, the barrier dash, the walk to the middle point and the horn flash.
#include <glm/gtc/epsilon.hpp>

#include "bull_fixture.h"
#include "game/outline_blink.h"
#include "platform/physics/collider.h"

namespace hd::game {
namespace {

using testing::BullTest;

// The tolerance holds for each axis on its own, not for the distance between the points.
bool Near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
  return glm::all(glm::epsilonEqual(a, b, eps));
}

float HornScale(BullControl& b) {
  return b._horns->transform().localScale().x;
}

TEST_F(BullTest, BeforePlayTheBullStandsWhileBarsAndHornsFollowItsPower) {
  Load();
  // The length of 50 is what the progress bar divides by: at z 10 it shows 10 / 50 = 0.2.
  EXPECT_FLOAT_EQ(bull->finishDistance(), 50.0f);
  bull->_bullPower = 35.0f;
  T().SetPosition({0, 0, 10});
  Steer().SetValue(2.0f);
  // The run was never started, so these steps may refresh the bars and the horns but must not move
  // the bull, although the slider stands at 2.
  StepPhysics(3);
  EXPECT_TRUE(Near(T().position(), {0, 0, 10})) << "no run, no steering before Play";
  EXPECT_FLOAT_EQ(bull->healthbar->fillAmount(), 0.5f);
  EXPECT_FLOAT_EQ(HornScale(*bull), 1.1f);
  EXPECT_FLOAT_EQ(GameManager::Inst->P_Bar->fillAmount(), 0.2f) << "absolute z over the length";
}

TEST_F(BullTest, PowerSetsTheBarAndTheHornsWithoutLimitOnTheHorns) {
  Load();
  struct Case {
    float power, bar, horns;
  };
  // The bar is power / 70 held between 0 and 1, while the horns scale by power / 70 + 0.6 with no
  // limit. A power of 100 fills the bar and gives horns of about 2.03; -14 empties the bar and
  // still gives 0.4.
  for (const Case c : {Case{0, 0, 0.6f}, Case{70, 1, 1.6f}, Case{100, 1, 100.0f / 70 + 0.6f},
                       Case{-14, 0, 0.4f}}) {
    bull->_bullPower = c.power;
    StepPhysics();
    EXPECT_FLOAT_EQ(bull->healthbar->fillAmount(), c.bar) << "power " << c.power;
    EXPECT_NEAR(HornScale(*bull), c.horns, 1e-5f) << "power " << c.power;
  }
  EXPECT_TRUE(Near(bull->bullmesh->transform().localScale(), {0.95f, 0.68f, 0.9f}))
      << "the body never grows";
}

TEST_F(BullTest, TheRunMovesAlongWorldZAndClosesAFractionOfTheLateralGap) {
  struct Case {
    float follow, x_after_one_step;
  };
  // With 6 units/s over a 0.02 s step, t = 0.12; at 50 or more t clamps to 1.
  for (const Case c : {Case{6, 0.24f}, Case{50, 2.0f}, Case{200, 2.0f}, Case{0, 0.0f}}) {
    // Each case loads the scene anew, because the expected positions are counted from the origin.
    Load();
    bull->_speed_forward = 10.0f;
    bull->_speed_leftright = c.follow;
    T().SetEulerAngles({0, 40, 0});  // facing aside: the run still follows world z
    Steer().SetValue(2.0f);
    StartRun();
    StepPhysics();
    // The step closes the share t of the gap between x 0 and the slider's 2, so t = 0.12 gives
    // 0.24. Without the clamp a follow speed of 200 would make t = 4 and throw the bull to x 8.
    EXPECT_NEAR(T().position().x, c.x_after_one_step, 1e-5f) << "follow " << c.follow;
    // The forward part does not depend on the steering: 10 units/s over 0.02 s is 0.2 in each
    // case.
    EXPECT_NEAR(T().position().z, 0.2f, 1e-5f);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(T().eulerAngles(), glm::vec3(0, 40, 0), 1e-3f)))
        << "steering never turns the bull";
  }
}

TEST_F(BullTest, TheBarrierDashRunsAt14AndIgnoresTheSlider) {
  Load({Copy("barrier_finish", "Finish", {0, 0, 22.5f})});  // its run-up volume at z 2..3
  bull->_speed_leftright = 5.0f;
  Steer().SetValue(1.0f);
  StartRun();
  EXPECT_FALSE(bull->CheckBarrier_finish);
  StepPhysics(6);
  ASSERT_TRUE(bull->CheckBarrier_finish);
  EXPECT_FLOAT_EQ(bull->_speed_forward, 14.0f);
  // With a follow speed of 5 each step closes a tenth of the gap, so after at most six steps x is
  // no more than 0.47. The dash begins between lanes and has to keep that x, neither finishing the
  // move to 1 nor following the slider to -3.
  const glm::vec3 at_dash = T().position();
  Steer().SetValue(-3.0f);
  StepPhysics(10);
  EXPECT_FLOAT_EQ(T().position().x, at_dash.x) << "steering is locked";
  // Ten steps of 0.02 s at 14 units/s make 2.8 units.
  EXPECT_NEAR(T().position().z, at_dash.z + 10 * 14 * 0.02f, 1e-4f);
  EXPECT_FALSE(At("Bull/Hud")->activeSelf()) << "the object three levels above the power bar";
  EXPECT_FALSE(At("UI/Game")->activeSelf());
  EXPECT_TRUE(CameraFollow::inst->CameraOnFinish);
  EXPECT_FALSE(GameManager::Inst->P_Bar == nullptr);
}

TEST_F(BullTest, AfterTheFinishLineTheBullWalksTurningToThePointAndStaysOnIt) {
  // A finish line whose walk target lies 3 to the right and 1 ahead of it.
  nlohmann::json line = {
      {"name", "Line"},
      {"tag", "Finish"},
      {"position", {0, 0, 2}},
      {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {10, 4, 0.5}}}}},
      {"children", {{{"name", "Spot"}, {"position", {3, 0, 1}}}}}};
  Load({line});
  bull->_speed_forward = 5.0f;
  StartRun();
  StepPhysics(6);  // the box collider's front reaches the line at z 1.75
  ASSERT_TRUE(bull->checkfinish);
  // The end of the run and checkfinish go together: the run along world z stops and the walk to
  // the line's first child takes over.
  EXPECT_FALSE(GameManager::_startlevel);
  EXPECT_FLOAT_EQ(bull->_speed_forward, 3.0f);
  EXPECT_FALSE(At("Bull/Hud/PowerBar/Frame")->activeSelf()) << "the power bar's parent";
  EXPECT_TRUE(bull->anim->IsTriggerSet(anim::Walk));
  // The child's position is relative to the line at z 2, so the target is (3, 0, 3) in the world.
  const glm::vec3 spot = At("Course/Line/Spot")->transform().position();

  glm::vec3 before = T().position();
  glm::vec3 dir_before = T().forward();
  StepPhysics();
  EXPECT_NEAR(glm::length(T().position() - before), 3.0f * 0.02f, 1e-5f) << "3 units/s";
  const float turned = std::acos(std::clamp(glm::dot(dir_before, T().forward()), -1.0f, 1.0f));
  // The target lies far more than 0.06 rad to the side of the heading, so the limit, and not the
  // remaining angle, decides this step.
  EXPECT_NEAR(turned, 3.0f * 0.02f, 1e-3f) << "at most 3 rad/s, here the full step";

  // The target is less than 5 units away and 200 steps at 3 units/s could cover 12, so the bull
  // has long arrived and must not overshoot.
  StepPhysics(200);
  EXPECT_TRUE(Near(T().position(), spot, 1e-4f));
  const glm::quat standing = T().rotation();
  StepPhysics(20);
  EXPECT_TRUE(Near(T().position(), spot, 1e-4f)) << "stays on the point";
  // On the point there is no direction left to turn to, so the bull has to keep its last rotation.
  EXPECT_GT(std::abs(glm::dot(standing, T().rotation())), 1.0f - 1e-6f);
}

TEST_F(BullTest, AHornFlashShowsItsColourFor02SecondsAndASecondOneDoesNotExtendIt) {
  Load();
  auto* outline = At("Bull/Head/Horns/HornMesh")->GetComponent<OutlineBlink>();
  ASSERT_NE(outline, nullptr);
  EXPECT_FALSE(outline->enabled());
  const double start = engine().time();
  bull->HornFlash({1, 0, 0, 1});
  EXPECT_TRUE(outline->enabled());
  EXPECT_EQ(outline->color, glm::vec4(1, 0, 0, 1));
  // The second flash falls halfway through the first. It replaces the colour but leaves the
  // switch-off time alone; if it restarted the time, the outline would go off at 0.3 s.
  engine().RunFrames(6);  // 0.1 s
  bull->HornFlash({0, 0, 1, 1});
  EXPECT_EQ(outline->color, glm::vec4(0, 0, 1, 1));
  while (outline->enabled() && engine().time() - start < 1.0) engine().Step();
  // The switch-off is seen only at whole frames, so the time may be off by one frame of 1/60 s.
  EXPECT_NEAR(engine().time() - start, 0.2, 1.0 / 60 + 1e-9) << "off 0.2 s after the first";
  bull->HornFlash({0, 1, 0, 1});
  EXPECT_TRUE(outline->enabled()) << "a flash after the switch-off shows again";
}

TEST_F(BullTest, AMissingSliderOrHornsIsSkipped) {
  Load();
  // Both references are cleared after loading, so the run step and the flash each have to cope
  // with a null. The forward run still goes on: 5 units/s over 0.02 s is 0.1.
  bull->_sliderPos = nullptr;
  bull->_horns = nullptr;
  bull->_speed_forward = 5.0f;
  StartRun();
  StepPhysics();
  bull->HornFlash({1, 1, 1, 1});
  EXPECT_NEAR(T().position().z, 0.1f, 1e-6f);
}

}  // namespace
}  // namespace hd::game
