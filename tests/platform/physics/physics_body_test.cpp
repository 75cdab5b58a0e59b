// Rigid bodies through the engine's step loop: forces and constraints, the kinematic switch at
// run time, velocity, gravity, write-back of simulated poses, and run-to-run determinism.
#include <cmath>

#include "platform/core/log.h"
#include "physics_test_fixture.h"

namespace hd::test {
namespace {

// Exercises RigidBody by loading small JSON scenes, stepping physics and reading velocities and
// poses back through the engine. Component settings go in at load; forces, velocities and switches
// are then applied to the live objects, and take effect in the steps that follow. Events pile up
// in one list shared by the whole test, so tests that compare separate runs or phases clear it
// between them.
nlohmann::json Frozen() {
  return {{"freezePositionX", true}, {"freezePositionY", true}, {"freezePositionZ", true},
          {"freezeRotationX", true}, {"freezeRotationY", true}, {"freezeRotationZ", true}};
}

class BodyTest : public PhysicsTest {
 protected:
  // Dereferences the component straight away, so the object at the path must carry a RigidBody.
  RigidBody& BodyOf(const std::string& path) { return *Find(path).GetComponent<RigidBody>(); }
};

class ForceTest : public BodyTest, public ::testing::WithParamInterface<float> {};

TEST_P(ForceTest, ClearedBodyFallsAndAForcePushesItByForceTimesStepOverMass) {
  const float mass = GetParam();
  const float force = 1500.0f;
  Load({Object("Box", {0, 5, 0}, {Body(false, mass, {{"constraints", Frozen()}}), Box()})});
  RigidBody& body = BodyOf("Box");
  body.AddForce({0, 0, force});
  // Stepping while frozen also uses up the first force. Were it kept, the step after
  // ClearConstraints would show twice the expected speed.
  StepPhysics(3);
  EXPECT_EQ(body.velocity(), glm::vec3(0.0f)) << "held by its constraints";
  EXPECT_EQ(Find("Box").transform().position(), glm::vec3(0, 5, 0));

  body.ClearConstraints();
  body.AddForce({0, 0, force});
  StepPhysics();
  const float dt = Engine::fixedDeltaTime();
  // With a step of 0.02, mass 2.5 gives 1500 * 0.02 / 2.5 = 12 units/s. The tolerance scales with
  // the expected speed, so the light and heavy cases are held to the same relative error.
  EXPECT_NEAR(body.velocity().z, force * dt / mass, 1e-5f * force * dt / mass);
  EXPECT_NEAR(body.velocity().y, -9.81f * dt, 1e-5f);
  EXPECT_FLOAT_EQ(body.velocity().x, 0.0f);
  // The force lasted one step only; the body keeps falling and sliding.
  StepPhysics();
  EXPECT_NEAR(body.velocity().z, force * dt / mass, 1e-5f * force * dt / mass);
  EXPECT_NEAR(body.velocity().y, -9.81f * 2 * dt, 1e-5f);
  const glm::vec3 p = Find("Box").transform().position();
  EXPECT_LT(p.y, 5.0f);
  EXPECT_GT(p.z, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Masses, ForceTest, ::testing::Values(1.0f, 2.5f, 80.0f));

TEST_F(BodyTest, ForcesAddedBeforeOneStepAddUp) {
  Load({Object("Box", {0, 5, 0}, {Body(false, 2.0f, {{"useGravity", false}}), Box()})});
  RigidBody& body = BodyOf("Box");
  body.AddForce({100, 0, 0});
  body.AddForce({100, 0, 50});
  StepPhysics();
  // Both calls count in full: x gets 200 * 0.02 / 2 = 2 and z gets 50 * 0.02 / 2 = 0.5. If the
  // last call replaced the first, x would be 1.
  EXPECT_NEAR(body.velocity().x, 200.0f * 0.02f / 2.0f, 1e-5f);
  EXPECT_NEAR(body.velocity().z, 50.0f * 0.02f / 2.0f, 1e-5f);
  EXPECT_FLOAT_EQ(body.velocity().y, 0.0f) << "gravity off";
}

TEST_F(BodyTest, FrozenAxesKeepNoSpeed) {
  Load({Object("Box", {0, 5, 0}, {Body(false, 1.0f, {{"useGravity", false}}), Box()})});
  RigidBody& body = BodyOf("Box");
  body.SetVelocity({3, 4, 5});
  StepPhysics();
  EXPECT_NEAR(body.velocity().x, 3.0f, 1e-5f);
  RigidBodyConstraints frozen_x;
  frozen_x.freezePositionX = true;
  body.SetConstraints(frozen_x);
  body.AddForce({1000, 0, 0});
  StepPhysics();
  // Freezing x must remove the speed of 3 the body already had as well as block the new force,
  // while z keeps its 5.
  EXPECT_FLOAT_EQ(body.velocity().x, 0.0f);
  EXPECT_NEAR(body.velocity().z, 5.0f, 1e-5f);
  const float x = Find("Box").transform().position().x;
  StepPhysics(5);
  EXPECT_FLOAT_EQ(Find("Box").transform().position().x, x);
}

TEST_F(BodyTest, KinematicBodyIgnoresForcesAndGravityAndCanTurnDynamic) {
  Load({Object("Enemy", {0, 1, 0}, {Body(true, 4.0f), Capsule(0.5f, 2, 1, true), Rec()}),
        Object("Bull", {0, 1, -0.6f}, {Body(true), Box(), Rec()})});
  RigidBody& enemy = BodyOf("Enemy");
  // This push must be dropped, not saved for later: carried over, it would add 1000 * 0.02 / 4 = 5
  // to the speed of 150 expected once the body is dynamic.
  enemy.AddForce({0, 0, 1000});
  StepPhysics(3);
  EXPECT_EQ(Find("Enemy").transform().position(), glm::vec3(0, 1, 0));
  ASSERT_EQ(Count("Enemy", "enter"), 1);

  // What the enemy does when the bull hits it: dynamic, solid, thrown forward.
  enemy.SetKinematic(false);
  Find("Enemy").GetComponent<Collider>()->SetTrigger(false);
  enemy.AddForce({0, 0, 30000});
  StepPhysics();
  EXPECT_NEAR(enemy.velocity().z, 30000.0f * 0.02f / 4.0f, 1e-2f);
  EXPECT_GT(Find("Enemy").transform().position().z, 0.0f);
  EXPECT_LT(Find("Enemy").transform().position().y, 1.0f) << "falls now";
}

TEST_F(BodyTest, GameCodeCanPlaceADynamicBody) {
  Load({Object("Box", {0, 5, 0}, {Body(false), Box()})});
  StepPhysics(10);
  // Taken before the move, so the last check can tell that placing the body keeps its fall speed
  // instead of resetting it.
  const glm::vec3 v = BodyOf("Box").velocity();
  Find("Box").transform().SetPosition({7, 5, 0});
  StepPhysics();
  const glm::vec3 p = Find("Box").transform().position();
  EXPECT_NEAR(p.x, 7.0f, 1e-5f);
  EXPECT_LT(BodyOf("Box").velocity().y, v.y) << "keeps falling from the new place";
}

TEST_F(BodyTest, DynamicBodyUnderAParentWritesItsWorldPoseBack) {
  // The parent's yaw of 90 makes world and local axes differ. The piece starts at world (0, 3,
  // 10); storing that as its local position would put it at (10, 3, 10), which the distance check
  // catches.
  Load({Object(
      "Barrier", {0, 0, 10}, nlohmann::json::array(),
      {{"rotation", Vec({0, 90, 0})},
       {"children",
        {Object("Piece", {0, 3, 0}, {Body(false, 1.0f, {{"constraints", Frozen()}}), Box()})}}})});
  StepPhysics(5);
  GameObject& piece = Find("Barrier/Piece");
  EXPECT_NEAR(glm::distance(piece.transform().position(), glm::vec3(0, 3, 10)), 0.0f, 1e-5f);
  piece.GetComponent<RigidBody>()->ClearConstraints();
  StepPhysics(10);
  EXPECT_LT(piece.transform().position().y, 3.0f);
  EXPECT_NEAR(piece.transform().position().z, 10.0f, 1e-4f);
  EXPECT_EQ(piece.transform().parent(), &Find("Barrier").transform());
}

TEST_F(BodyTest, BadMassIsReportedOnceAndTheBodyStillMoves) {
  std::vector<std::string> lines;
  // The sink goes in before Load so that a report made while loading is caught too. It writes to a
  // local vector, so the old sink is put back before the ASSERT, which can leave the test early.
  LogSink old = SetLogSink([&](LogLevel, std::string_view m) { lines.emplace_back(m); });
  Load({Object("Piece", {0, 5, 0}, {Body(false, -2.0f), Box()})});
  StepPhysics(3);
  SetLogSink(old);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Piece"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("mass"), std::string::npos) << lines[0];
  EXPECT_LT(Find("Piece").transform().position().y, 5.0f);
}

TEST_F(BodyTest, RemovingABodyLeavesItsCollidersStatic) {
  Load({Object("Bull", {0, 0, 0}, {Body(true), Box(), Rec()}),
        Object("Crate", {0, 0, 0.8f}, {Body(false, 1.0f, {{"useGravity", false}}), Box(), Rec()})});
  StepPhysics(2);
  ASSERT_EQ(Count("Crate", "start"), 1);
  engine.Destroy(Find("Crate").GetComponent<RigidBody>());
  StepPhysics(3);
  // Still touching the bull, which has a body: the same two colliders keep touching.
  EXPECT_EQ(Count("Crate", "start"), 1) << Dump(Events());
  // Five steps in all: one start, then four stays, with no gap or second start when the crate
  // loses its body.
  EXPECT_EQ(Count("Crate", "stay"), 4);
  engine.Destroy(Find("Bull").GetComponent<RigidBody>());
  StepPhysics();  // removal takes effect at the end of this frame
  // The frame that removes the bull's body may still report the touch, so its events are dropped
  // before the silent steps are checked.
  Events().clear();
  StepPhysics(2);
  EXPECT_TRUE(Events().empty()) << "two static colliders never meet\n" << Dump(Events());
}

// A small run: a kinematic bull pushes through crates and past cash, over a ground.
std::vector<nlohmann::json> BusyScene() {
  // The ground's top is at y = 0, where the unit boxes rest. Crates stand at z = 4, 7, up to 19,
  // with cash 1.5 behind each. At 8 units/s the bull covers 32 units in 200 steps of 0.02, enough
  // to pass the last cash at 20.5.
  std::vector<nlohmann::json> objects = {
      Object("Ground", {0, -0.5f, 20}, {Box({10, 1, 60}), Rec()}),
      Object("Bull", {0, 0.5f, 0}, {Body(true), Box(), Rec(), Move({0.1f, 0, 8})})};
  for (int i = 0; i < 6; ++i) {
    const float z = 4.0f + 3.0f * static_cast<float>(i);
    // The sideways offset cycles through 0, 0.3 and 0.6 and the mass grows from 1 to 6, so the
    // hits differ from crate to crate.
    objects.push_back(Object("Crate" + std::to_string(i),
                             {0.3f * static_cast<float>(i % 3), 0.5f, z},
                             {Body(false, 1.0f + static_cast<float>(i)), Box(), Rec()}));
    objects.push_back(
        Object("Cash" + std::to_string(i), {-0.5f, 0.5f, z + 1.5f}, {Box({1, 1, 1}, true), Rec()}));
  }
  return objects;
}

TEST_F(BodyTest, SameSceneGivesTheSameEventsOnTheSameSteps) {
  Load(BusyScene());
  StepPhysics(200);
  // A copy, since the shared list is cleared and refilled by the later runs.
  const std::vector<Event> first = Events();
  const glm::vec3 crate = Find("Crate3").transform().position();
  // Guards against a run where nothing happens, which would match any other empty run.
  ASSERT_GT(first.size(), 50u);
  EXPECT_GT(Count("Bull", "enter"), 3);
  EXPECT_GT(Count("Crate2", "start"), 0);

  // Again, in a fresh engine and world.
  Events().clear();
  {
    // Declared before the engine that is given its address, so it is destroyed after that engine.
    PhysicsWorld world2;
    Engine engine2;
    engine2.AddSystem(&world2);
    engine2.LoadSceneFromJson({{"objects", nlohmann::json(BusyScene())}}, "again");
    while (world2.stepCount() < 200) engine2.Step();
    // Exact equality on purpose: a repeat run must give the same floats, not merely close ones.
    EXPECT_EQ(engine2.FindByPath("Crate3")->transform().position(), crate);
  }
  // Sizes are asserted first because the loop indexes both lists by the length of the first.
  ASSERT_EQ(Events().size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(Events()[i], first[i]) << "event " << i;

  // And after a reload of the same scene in the first engine.
  Events().clear();
  // Here the world has already been stepped and held a scene; only the number of events is
  // compared, not each entry.
  Load(BusyScene());
  StepPhysics(200);
  EXPECT_EQ(Events().size(), first.size());
}

}  // namespace
}  // namespace hd::test
