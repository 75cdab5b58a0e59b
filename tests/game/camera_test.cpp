// The camera rig: run follow, the kick and its timing, the finish framings, the shake.
#include <glm/gtc/epsilon.hpp>

#include "game/bull_control.h"
#include "game/camera_follow.h"
#include "game/camera_shake.h"
#include "game_fixture.h"

namespace hd::game {
namespace {

using nlohmann::json;
using testing::GameTest;

bool Near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-3f) {
  return glm::all(glm::epsilonEqual(a, b, eps));
}
// A quaternion and its negative are the same rotation, so only the size of the dot product counts.
bool SameRotation(const glm::quat& a, const glm::quat& b) {
  return std::abs(glm::dot(a, b)) > 1.0f - 1e-5f;
}

// Each test drives the rig through public flags on a small scene: one bull at (2, 1, 10), one
// level and one camera with easily told offsets.
class CameraTest : public GameTest {
 protected:
  void Load(float smooth, bool fight_level) {
    json scene = json::parse(R"({"objects": [
      {"name": "GM", "components": [{"type": "GameManager"}]},
      {"name": "Bull", "position": [2, 1, 10],
       "components": [{"type": "BullControl", "_speed_forward": 6}]},
      {"name": "Levels", "children": [{"name": "L0"}]},
      {"name": "LM", "components": [{"type": "LevelManager", "testing": true,
        "levels": [{"end_onfight": false, "levelObj": "Levels/L0"}]}]},
      {"name": "MainCamera", "position": [0, 5, -10], "components": [
        {"type": "CameraFollow", "Object": "Bull", "SmoothSpeed": 0, "on_playRot": [15, 0, 0],
         "on_fight": [4, 3, -2], "on_barrierPos": [0, 6, -12], "on_barrierRot": [25, 0, 0],
         "offset": [0, 4, -8]},
        {"type": "CameraShake", "enabled": false, "shakeDuration": 0.5}]}]})");
    // The scene is patched by position: object 4 is the camera with CameraFollow first, and object
    // 3 is the level manager. Reordering the text above would patch the wrong component.
    scene["objects"][4]["components"][0]["SmoothSpeed"] = smooth;
    scene["objects"][3]["components"][0]["levels"][0]["end_onfight"] = fight_level;
    profile().SetInt("LevelText", 1);
    engine().LoadSceneFromJson(scene, "camera test", 1);
    engine().Step();
    // The pointer is fetched anew at each load, because a test may load twice and the earlier
    // scene's camera is then gone.
    cam = CameraFollow::inst.Get();
    ASSERT_NE(cam, nullptr);
  }
  Transform& T() { return cam->transform(); }
  CameraFollow* cam = nullptr;
};

TEST_F(CameraTest, SmoothSpeedOneSnapsAndZeroNeverMoves) {
  Load(1.0f, false);
  GameManager::_startlevel = true;
  // A frame lasts 1/60 s and a physics step 0.02 s, so one frame may pass without a physics step,
  // but two cannot.
  engine().Step();
  engine().Step();  // at least one physics step
  // The bull runs on while the camera follows it.
  const glm::vec3 bull = BullControl::inst->transform().position();
  EXPECT_GT(bull.z, 10.0f);
  // The bull stands at x 2, yet the camera stays at x 0: during the run only height and depth are
  // followed.
  EXPECT_TRUE(Near(T().position(), {0, bull.y + 4, bull.z - 8}))
      << "x stays, y and z follow bull + offset";
  EXPECT_TRUE(SameRotation(T().rotation(), QuatFromEuler({15, 0, 0})));

  Load(0.0f, false);
  GameManager::_startlevel = true;
  // The finish framing is asked for as well, to show that a smoothing of 0 holds the camera still
  // there too.
  cam->CameraOnFinish = true;
  engine().RunFrames(5);
  EXPECT_TRUE(Near(T().position(), {0, 5, -10}));
}

TEST_F(CameraTest, AKickDuringAKickIsDropped) {
  Load(1.0f, false);
  GameManager::_startlevel = true;
  cam->cameraback();
  // The kick takes 3 off the offset's z, from -8 to -11.
  EXPECT_FLOAT_EQ(cam->offset.z, -11.0f);
  engine().RunFrames(9);  // 0.15 s
  cam->cameraback();      // dropped: the kick is still under way
  engine().RunFrames(3);  // past 0.2 s
  // The offset is back 0.2 s after the first kick. Had the second one counted, it would still be
  // pulled back here.
  EXPECT_FLOAT_EQ(cam->offset.z, -8.0f);
  engine().RunFrames(6);  // 0.3 s after the first
  cam->cameraback();
  EXPECT_FLOAT_EQ(cam->offset.z, -11.0f) << "a new kick";
}

TEST_F(CameraTest, TheFightFramingHasAFixedRotation) {
  Load(1.0f, true);
  cam->CameraOnFinish = true;
  engine().RunFrames(2);
  // The run is not started, so the bull is still at (2, 1, 10) and the camera belongs at (6, 4,
  // 8).
  EXPECT_TRUE(Near(T().position(), glm::vec3(2, 1, 10) + glm::vec3(4, 3, -2)));
  // These angles are not among the scene's values, so for the fight the rotation comes from the
  // code, unlike the barrier's.
  EXPECT_TRUE(SameRotation(T().rotation(), QuatFromEuler({28, -70, -1})));
}

TEST_F(CameraTest, TheBarrierFramingUsesItsSceneValues) {
  Load(1.0f, false);
  cam->CameraOnFinish = true;
  engine().RunFrames(2);
  // The bull's place plus on_barrierPos: (2, 1, 10) + (0, 6, -12).
  EXPECT_TRUE(Near(T().position(), glm::vec3(2, 7, -2)));
  EXPECT_TRUE(SameRotation(T().rotation(), QuatFromEuler({25, 0, 0})));
}

TEST_F(CameraTest, TheWalkToTheMiddlePointKeepsPace) {
  // A smoothing of 0 rules out any movement by following, so the whole shift seen below comes from
  // the walk.
  Load(0.0f, true);
  BullControl::inst->checkfinish = true;
  const glm::vec3 before = T().position();
  engine().RunFrames(60);  // 50 physics steps of 0.02 s
  // In one second the camera moves 6 along z, or 0.12 per physics step, and keeps its height and
  // x.
  EXPECT_TRUE(Near(T().position(), before + glm::vec3(0, 0, 6.0f)));
}

TEST_F(CameraTest, TheShakeRunsDownAndPutsTheCameraBack) {
  Load(0.0f, false);
  auto* shake = cam->gameObject().GetComponent<CameraShake>();
  const glm::vec3 home = T().localPosition();
  shake->SetEnabled(true);
  engine().Step();
  engine().Step();
  EXPECT_FALSE(Near(T().localPosition(), home, 1e-6f)) << "shaking";
  // The shake places the camera around its resting place and does not add up from frame to frame,
  // so it never strays more than 0.7.
  EXPECT_LE(glm::length(T().localPosition() - home), 0.7f + 1e-4f);
  // Forty frames are about 0.67 s, enough to use up the duration of 0.5 s.
  engine().RunFrames(40);
  EXPECT_TRUE(Near(T().localPosition(), home, 1e-6f));
  EXPECT_FALSE(shake->enabled()) << "it switches itself off";
  // The duration itself is counted down, so it has to be refilled before the shake is switched on
  // again.
  EXPECT_FLOAT_EQ(shake->shakeDuration, 0.0f);
}

TEST_F(CameraTest, TheShakeReturnsToWhereTheCameraWasWhenItWasSwitchedOn) {
  Load(0.0f, false);
  auto* shake = cam->gameObject().GetComponent<CameraShake>();
  // The second round shows that the resting place is taken at each switch-on and not kept from the
  // first.
  for (const glm::vec3 at : {glm::vec3(1, 6, -9), glm::vec3(-2, 4, -12)}) {
    T().SetLocalPosition(at);  // moved after its creation
    shake->shakeDuration = 0.5f;
    shake->SetEnabled(true);
    engine().RunFrames(45);
    ASSERT_FALSE(shake->enabled());
    EXPECT_TRUE(Near(T().localPosition(), at, 1e-6f));
  }
}

}  // namespace
}  // namespace hd::game
