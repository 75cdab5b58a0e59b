// Roadside enemies: the patrol between "leftright" markers with its pause, and the throw when
// the bull runs into one.
#include "game/enemy.h"

#include <ostream>

#include "obstacle_fixture.h"

namespace hd::game {
namespace {

using testing::Body;
using testing::BoxShape;
using testing::json;
using testing::Obj;

// The throw is a force, so the speed it gives depends on this mass; the expected velocity below is
// computed from it.
constexpr float kMass = 100.0f;

json EnemyObject(json fields, json extra = json::object()) {
  json enemy = {{"type", "Enemy"}, {"anim", "Crowd/Man"}};
  // The caller's fields are laid over the defaults, so a test names only what matters to it and
  // may override the rest.
  enemy.update(fields);
  // The capsule is 1.8 high with its centre at 0.9, so the object's origin is at the feet.
  json capsule = {
      {"type", "CapsuleCollider"}, {"radius", 0.4f},        {"height", 1.8f}, {"direction", 1},
      {"isTrigger", true},         {"center", {0, 0.9f, 0}}};
  json man =
      Obj("Man", {}, {Body(true, kMass), capsule, {{"type", "Animator"}}, enemy}, std::move(extra));
  // The man is given a parent so that a throw can be seen to detach him. The names must match the
  // path "Crowd/Man" that his anim field refers to.
  return Obj("Crowd", {}, json::array(), {{"children", {man}}});
}

// A patrol end: a plain solid, or a trigger volume that nothing bumps into.
json Marker(const std::string& name, float x, bool trigger = false) {
  return Obj(name, {x, 0.9f, 0}, {BoxShape({0.2f, 2, 2}, trigger)}, {{"tag", tag::LeftRight}});
}

class EnemyTest : public testing::RunTest {
 protected:
  void LoadPatrol(float staytime, bool trigger_markers = false) {
    // The markers stand at x -2 and 2 with the enemy starting between them, and at 2 units/s it
    // meets one in under a second.
    Load({EnemyObject({{"Moving_Ai", true}, {"_movespeed", 2.0f}, {"_staytime", staytime}}),
          Marker("Left", -2.0f, trigger_markers), Marker("Right", 2.0f, trigger_markers)});
    enemy = engine().FindBehaviour<Enemy>();
  }
  GameObject& Man() { return enemy->gameObject(); }
  float X() { return Man().transform().position().x; }
  Animator& Anim() { return *enemy->anim; }
  // Frames until the enemy pauses; false if it never does within `limit` frames.
  bool UntilPaused(int limit = 600) {
    // The loop runs whole frames and stops at the first one that shows the pause, so the caller
    // can take the time right after as its start.
    for (int i = 0; i < limit && !enemy->stopmove; ++i) engine().Step();
    return enemy->stopmove;
  }

  Enemy* enemy = nullptr;
};

// The parameter says whether the markers are triggers; the patrol has to react to both kinds
// alike.
class EnemyPatrolTest : public EnemyTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EnemyPatrolTest, GoesRightFirstPausesAtAMarkerThenTurnsBack) {
  LoadPatrol(0.5f, GetParam());
  RunFor(0.25);
  // A quarter of a second at 2 units/s is about 0.5, so 0.4 leaves room for a frame.
  EXPECT_GT(X(), 0.4f) << "the first leg goes right";
  ASSERT_TRUE(UntilPaused());
  const double paused_at = engine().time();
  const float x = X();
  // The marker's near face is at 1.9 and the capsule's radius is 0.4, so they meet near x 1.5.
  EXPECT_GT(x, 1.0f);
  EXPECT_TRUE(Anim().GetBool(anim::EnemyIdle));
  EXPECT_FALSE(Anim().GetBool(anim::EnemyWalk));
  RunFor(0.45);
  EXPECT_FLOAT_EQ(X(), x) << "standing still during the pause";
  // The wait is measured from the start of the pause, so earlier waits do not add up their
  // rounding. At 0.6 s the pause of 0.5 s is over and the enemy has begun to walk back.
  RunFor(paused_at + 0.6 - engine().time());
  EXPECT_FALSE(enemy->stopmove);
  EXPECT_TRUE(enemy->movingLeft());
  EXPECT_LT(X(), x);
  EXPECT_FALSE(Anim().GetBool(anim::EnemyIdle));
  EXPECT_TRUE(Anim().GetBool(anim::EnemyWalk));
  // On to the left marker and back again.
  ASSERT_TRUE(UntilPaused());
  EXPECT_LT(X(), -1.0f);
  RunFor(0.6);
  EXPECT_FALSE(enemy->movingLeft());
}

INSTANTIATE_TEST_SUITE_P(Markers, EnemyPatrolTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Trigger" : "Solid"; });

TEST_F(EnemyTest, AMarkerMetDuringThePauseIsIgnored) {
  LoadPatrol(0.5f);
  ASSERT_TRUE(UntilPaused());
  const double paused_at = engine().time();
  RunFor(0.2);
  // The other marker is dropped onto the standing enemy 0.2 s into the pause. If it restarted the
  // pause, the enemy would stand until 0.7 s and fail the check at 0.55 s.
  At("Left")->transform().SetPosition(Man().transform().position() + glm::vec3(0, 0.9f, 0));
  RunFor(paused_at + 0.55 - engine().time());
  EXPECT_FALSE(enemy->stopmove) << "the pause counts from the first marker";
  EXPECT_TRUE(enemy->movingLeft());
  // A second pause begun at the end of the first would be over by now and would have turned the
  // enemy to the right again.
  RunFor(0.7);
  EXPECT_TRUE(enemy->movingLeft()) << "no second pause turned it round again";
}

TEST_F(EnemyTest, WithNoStayTimeItTurnsOneFrameAfterTheMarker) {
  LoadPatrol(0.0f);
  ASSERT_TRUE(UntilPaused());
  // The pause is visible even when it lasts no time: the turn comes at its end, in the next frame,
  // not at the contact.
  EXPECT_FALSE(enemy->movingLeft());
  engine().Step();
  EXPECT_FALSE(enemy->stopmove);
  EXPECT_TRUE(enemy->movingLeft());
}

TEST_F(EnemyTest, AStandingEnemyNeverMovesUntilHit) {
  Load({EnemyObject({{"Moving_Ai", false}, {"_movespeed", 2.0f}}), Marker("Right", 2.0f)});
  enemy = engine().FindBehaviour<Enemy>();
  // A walking enemy would have covered 4 units or met the marker by now, so exact equality with
  // the start shows that it never moved.
  RunFor(2.0);
  EXPECT_EQ(Man().transform().position(), glm::vec3(0.0f));
}

TEST_F(EnemyTest, MovesAlongItsOwnAxes) {
  // The quarter turn makes the enemy's own axes differ from the world's, so moving along the wrong
  // ones would end elsewhere.
  Load({EnemyObject({{"Moving_Ai", true}, {"_movespeed", 1.5f}, {"_towardtarget", true}},
                    {{"rotation", {0, 90, 0}}})});
  enemy = engine().FindBehaviour<Enemy>();
  const glm::quat r = Man().transform().rotation();
  const glm::vec3 start = Man().transform().position();
  engine().RunFrames(60);  // one second
  // In its own axes it goes 1.5 sideways at its set speed and 3 forward because of _towardtarget.
  // Turned by 90 degrees, that is (3, 0, -1.5) in the world.
  const glm::vec3 want = start + r * glm::vec3(1.5f, 0.0f, 3.0f);
  EXPECT_NEAR(glm::length(Man().transform().position() - want), 0.0f, 1e-3f);
}

TEST_F(EnemyTest, TheBullsHitEndsAnEnemysPause) {
  // A stay of 5 s is far longer than the test needs, so only the hit can have ended the pause.
  Load({EnemyObject({{"Moving_Ai", true}, {"_movespeed", 2.0f}, {"_staytime", 5.0f}}),
        Marker("Right", 2.0f, true)});
  enemy = engine().FindBehaviour<Enemy>();
  ASSERT_TRUE(UntilPaused());
  BullTo(Man().transform().position() + glm::vec3(0, 0.5f, -1.2f));
  // The bull is taken away at once, so that it cannot touch the enemy a second time.
  Bull().transform().SetPosition(kParked);
  EXPECT_FALSE(enemy->stopmove) << "the hit ends the pause";
  EXPECT_FALSE(Man().GetComponent<RigidBody>()->isKinematic);
}

// Holds the power before the hit, the power left after it, and whether the hit ends the run.
struct ThrowCase {
  float power, left;
  bool ends;
  friend std::ostream& operator<<(std::ostream& o, const ThrowCase& c) {
    return o << "power " << c.power;
  }
};

class EnemyThrowTest : public EnemyTest, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(EnemyThrowTest, TheBullThrowsItAndLosesTen) {
  const ThrowCase c = GetParam();
  Load({EnemyObject({{"Moving_Ai", false}})}, c.power);
  enemy = engine().FindBehaviour<Enemy>();
  // The camera's offset is read before the hit, because the kick is checked as a change of -3 from
  // it.
  const float rest = Rig().offset.z;
  BullTo({0, 0.5f, -1.2f});
  Bull().transform().SetPosition(kParked);
  EXPECT_FLOAT_EQ(bull->_bullPower, c.left);
  EXPECT_EQ(RunEnded(), c.ends);
  EXPECT_FLOAT_EQ(Rig().offset.z, rest - 3.0f);
  EXPECT_EQ(HornOutline().color, bull->_hitcolor);
  EXPECT_EQ(Haptics(), 1);
  // A hit that ends the run leaves out the hit sound and the bull's hit animation, while the kick,
  // the horn flash and the haptic pulse come in both cases.
  EXPECT_EQ(Playing(sound::BigHit), !c.ends);
  EXPECT_EQ(BullAnim().IsTriggerSet(anim::Hit), !c.ends);
  // Thrown either way.
  auto* body = Man().GetComponent<RigidBody>();
  // To fly, the enemy must stop being kinematic, become solid, leave its parent and lose its
  // animator, which could otherwise keep posing it.
  EXPECT_FALSE(body->isKinematic);
  EXPECT_FALSE(Man().GetComponent<CapsuleCollider>()->isTrigger);
  EXPECT_EQ(Man().transform().parent(), nullptr);
  EXPECT_FALSE(Anim().enabled());
  StepPhysics(1);
  // A force of 30000 over one step of 0.02 s on a mass of 100 gives 6 units/s.
  EXPECT_NEAR(body->velocity().z, 30000.0f * 0.02f / kMass, 0.05f);
  StepPhysics(25);
  // At 6 units/s, half a second carries it about 3 units; 2.5 leaves some room.
  EXPECT_GT(Man().transform().position().z, 2.5f);
}

// The run ends when 5 or less is left: 15 leaves exactly 5 and ends it, 15.5 leaves 5.5 and does
// not. The loss is not stopped at zero, so 8 becomes -2.
INSTANTIATE_TEST_SUITE_P(Thresholds, EnemyThrowTest,
                         ::testing::Values(ThrowCase{15.0f, 5.0f, true},
                                           ThrowCase{15.5f, 5.5f, false},
                                           ThrowCase{8.0f, -2.0f, true},
                                           ThrowCase{60.0f, 50.0f, false}));

}  // namespace
}  // namespace hd::game
