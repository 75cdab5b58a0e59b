// Loose props shoved by the bull, and short-lived effects that clear themselves away.
#include "game/destroy_particle.h"
#include "game/props_force.h"
#include "obstacle_fixture.h"

namespace hd::game {
namespace {

using testing::Body;
using testing::BoxShape;
using testing::json;
using testing::Obj;

// The barrel hangs under a parent so a test can see it detach: childCount drops from 1 to 0.
// Gravity is off, so the barrel needs no floor to stay at y 0.5.
json PropGroup() {
  json body = Body(false, 2.0f);
  body["useGravity"] = false;
  json prop = Obj("Barrel", {}, {body, BoxShape({0.8f, 0.8f, 0.8f}), {{"type", "Propsforce"}}});
  return Obj("Props", {0, 0.5f, 0}, json::array(), {{"children", {prop}}});
}

class PropTest : public testing::RunTest {
 protected:
  GameObject* Prop() { return At("Barrel"); }
  // Touches the prop from behind, then leaves it alone again; returns the velocity change
  // of the step after the touch, which is the push alone.
  float Touch() {
    const glm::vec3 p = Prop() ? Prop()->transform().position() : glm::vec3(0, 0.5f, 0);
    BullTo(p - glm::vec3(0, 0, 1.3f));
    // The bull leaves before the velocity is read. The step that follows then holds no new
    // contact, and the difference is the push by itself.
    Bull().transform().SetPosition(kParked);
    auto* body = Prop()->GetComponent<RigidBody>();
    const float before = body->velocity().z;
    StepPhysics(1);
    return body->velocity().z - before;
  }
};

TEST_F(PropTest, ATouchShovesItDownTheTrackAndItGoesThreeSecondsLater) {
  Load({PropGroup()});
  const double t0 = engine().time();
  // A force of 500 over one 0.02 s step on a mass of 2 gives 500 * 0.02 / 2 = 5 units per second.
  EXPECT_NEAR(Touch(), 500.0f * 0.02f / 2.0f, 0.05f);
  ASSERT_NE(Prop(), nullptr) << "detached from its group";
  EXPECT_EQ(engine().FindByPath("Props")->transform().childCount(), 0u);
  // Touch() itself uses up engine time, so that is taken off: this stops at t0 + 2.9 s, and the
  // next run at t0 + 3.1 s, either side of the three seconds.
  RunFor(2.9 - (engine().time() - t0));
  EXPECT_NE(Prop(), nullptr);
  RunFor(0.2);
  EXPECT_EQ(Prop(), nullptr);
  EXPECT_FLOAT_EQ(bull->_bullPower, 20.0f);
  EXPECT_EQ(Haptics(), 0);
}

TEST_F(PropTest, AnotherTouchPushesAgainButTheFirstRemovalStands) {
  Load({PropGroup()});
  const double t0 = engine().time();
  Touch();
  RunFor(1.0);
  EXPECT_NEAR(Touch(), 5.0f, 0.05f);
  // The second touch came about one second in. Had it restarted the countdown, the barrel would
  // last until about 4 s and still be here at 3.1 s.
  RunFor(3.1 - (engine().time() - t0));
  EXPECT_EQ(Prop(), nullptr);
}

class EffectTest : public testing::RunTest {};

TEST_F(EffectTest, AnEffectGoesFiveSecondsAfterItFirstBecomesActive) {
  Load({Obj("Spark", {}, {{{"type", "Destroy_particle"}}}),
        Obj("Later", {}, {{{"type", "Destroy_particle"}}}, {{"active", false}})});
  RunFor(2.0);
  At("Later")->SetActive(true);
  // Spark has now been active for 4.8 s and Later for 2.8 s. At 5.1 s Spark is gone while Later
  // has had only 3.1 s, and at 7.1 s Later has had its own 5.1 s.
  RunFor(2.8);
  EXPECT_NE(At("Spark"), nullptr);
  RunFor(0.3);
  EXPECT_EQ(At("Spark"), nullptr);
  EXPECT_NE(At("Later"), nullptr);
  RunFor(2.0);
  EXPECT_EQ(At("Later"), nullptr);
}

TEST_F(EffectTest, ACopyOfTheHitEffectClearsItself) {
  UseShippedAssets();
  Load({});
  GameObject* fx = engine().Instantiate(engine().assets().GetTemplate("hit_particle"), {0, 1, 3},
                                        glm::quat(1, 0, 0, 0));
  ASSERT_NE(fx, nullptr);
  // The name is copied now because fx dangles once the effect has destroyed itself; later checks
  // look it up by name.
  const std::string name = fx->name();
  RunFor(4.9);
  EXPECT_NE(engine().FindActiveByName(name), nullptr);
  RunFor(0.2);
  EXPECT_EQ(engine().FindActiveByName(name), nullptr);
}

}  // namespace
}  // namespace hd::game
