// Colliders without a body that move far from every body keep their old pose in the
// simulation until a body comes near. Each scene runs twice, holding and placing every
// collider at every step, and must give the same events on the same steps and the same end
// poses; the cases make sure the events do happen.
#include <map>

#include "physics_test_fixture.h"

namespace hd::test {
namespace {

// Turns its object about the vertical axis every physics step, as pickups do.
class Spinner : public Behaviour {
 public:
  float degrees = 0.0f;
  static void Describe(TypeBuilder<Spinner>& t) { t.Field("degrees", &Spinner::degrees); }
  void OnPhysicsStep(float) override { transform().Rotate({0.0f, degrees, 0.0f}); }
};

// Puts its object somewhere else in one go after a number of physics steps.
class Jumper : public Behaviour {
 public:
  std::int32_t after = 0;
  glm::vec3 to{0.0f};
  static void Describe(TypeBuilder<Jumper>& t) {
    t.Field("after", &Jumper::after).Field("to", &Jumper::to);
  }
  void OnPhysicsStep(float) override {
    if (++steps_ == after) transform().SetPosition(to);
  }

 private:
  std::int32_t steps_ = 0;
};

nlohmann::json Spin(float degrees) {
  return {{"type", "Spinner"}, {"degrees", degrees}};
}

nlohmann::json Jump(int after, const glm::vec3& to) {
  return {{"type", "Jumper"}, {"after", after}, {"to", Vec(to)}};
}

struct Outcome {
  std::vector<Event> events;
  std::map<std::string, glm::vec3> positions;
};

Outcome RunScene(const std::vector<nlohmann::json>& objects, int steps, bool hold) {
  RegisterPhysicsTypes();
  auto& reg = TypeRegistry::Global();
  reg.Register<Recorder>("Recorder");
  reg.Register<Mover>("Mover");
  reg.Register<Spinner>("Spinner");
  reg.Register<Jumper>("Jumper");
  Events().clear();
  PhysicsWorld physics;
  physics.SetHoldFarColliders(hold);
  Engine engine;
  engine.AddSystem(&physics);
  engine.LoadSceneFromJson({{"objects", nlohmann::json(objects)}}, "hold test scene");
  while (physics.stepCount() < steps) engine.Step();
  Outcome out{Events(), {}};
  for (const auto& o : objects) {
    const std::string name = o["name"];
    out.positions[name] = engine.FindByPath(name)->transform().position();
  }
  return out;
}

struct HoldCase {
  const char* name;
  std::vector<nlohmann::json> objects;
  int steps;
  const char* receiver;  // must receive `kind` at least once
  const char* kind;
};

void PrintTo(const HoldCase& c, std::ostream* os) {
  *os << c.name;
}

class HoldTest : public ::testing::TestWithParam<HoldCase> {};

TEST_P(HoldTest, EventsComeOnTheSameStepsAsWithEveryColliderPlaced) {
  const HoldCase& c = GetParam();
  const Outcome placed = RunScene(c.objects, c.steps, false);
  const Outcome held = RunScene(c.objects, c.steps, true);
  int seen = 0;
  for (const auto& e : placed.events) seen += e.receiver == c.receiver && e.kind == c.kind;
  EXPECT_GT(seen, 0) << Dump(placed.events);
  EXPECT_EQ(held.events, placed.events) << "held:\n"
                                        << Dump(held.events) << "placed:\n"
                                        << Dump(placed.events);
  EXPECT_EQ(held.positions, placed.positions);
}

const glm::vec3 kUnit{1.0f};
const nlohmann::json kGround = Object("Ground", {0, -0.5f, 0}, {Box({40, 1, 200})});

INSTANTIATE_TEST_SUITE_P(
    Scenes, HoldTest,
    ::testing::Values(
        // A pickup spinning and drifting far ahead; the runner reaches it after ~145 steps.
        HoldCase{"KinematicRunnerReachesASpinningPickup",
                 {Object("Runner", {0, 0.5f, 0}, {Body(true), Box(), Rec(), Move({0, 0, 10})}),
                  Object("Pickup", {0, 0.5f, 30},
                         {Box(kUnit, true), Rec(), Spin(7.0f), Move({0.2f, 0, 0})})},
                 200,
                 "Pickup",
                 "enter"},
        // More than a unit per step toward a pickup coming the other way.
        HoldCase{"FastRunnerMeetsAnOncomingPickup",
                 {Object("Runner", {0, 0.5f, 0}, {Body(true), Box(), Rec(), Move({0, 0, 60})}),
                  Object("Pickup", {0, 0.5f, 40},
                         {Capsule(0.3f, 1.0f, 1, true), Rec(), Spin(11.0f), Move({0, 0, -3})})},
                 60,
                 "Runner",
                 "enter"},
        // Falling, so its speed grows every step, onto a patrolling volume.
        HoldCase{"FallingBodyLandsInAPatrollingVolume",
                 {Object("Stone", {0, 30, 0}, {Body(false), Box(), Rec()}),
                  Object("Patrol", {-3, 0, 0}, {Box({2, 1, 2}, true), Rec(), Move({1, 0, 0})})},
                 200,
                 "Patrol",
                 "enter"},
        // A resting, sleeping box, then a solid block without a body slides into it.
        HoldCase{"SlidingBlockPushesARestingBox",
                 {kGround, Object("Box", {0, 0.6f, 0}, {Body(false), Box(), Rec()}),
                  Object("Block", {20, 0.5f, 0}, {Box(), Move({-2, 0, 0})})},
                 500,
                 "Box",
                 "start"},
        // A trigger drifting into a resting box wakes nothing but still reports it.
        HoldCase{"DriftingVolumeFindsARestingBox",
                 {kGround, Object("Box", {0, 0.6f, 0}, {Body(false), Box(), Rec()}),
                  Object("Zone", {0, 0.5f, 15},
                         {Box({2, 2, 2}, true), Rec(), Spin(5.0f), Move({0, 0, -2})})},
                 500,
                 "Zone",
                 "enter"},
        // Game code puts a far body right next to a moving pickup in one frame.
        HoldCase{"BodyPutNextToAPickupInOneGo",
                 {Object("Runner", {0, 0.5f, -100},
                         {Body(true), Box(), Rec(), Jump(40, {0, 0.5f, 9.2f})}),
                  Object("Pickup", {0, 0.5f, 0},
                         {Box(kUnit, true), Rec(), Spin(3.0f), Move({0, 0, 4})})},
                 120,
                 "Pickup",
                 "enter"}),
    [](const auto& info) { return std::string(info.param.name); });

class HeldColliderTest : public PhysicsTest {};

TEST_F(HeldColliderTest, ARayFindsAMovedColliderWhereItIsNow) {
  Load({Object("Runner", {0, 0.5f, -50}, {Body(true), Box()}),
        Object("Pickup", {0, 0.5f, 0}, {Box(kUnit, true), Move({0, 0, 10})})});
  StepPhysics(50);  // 10 units on, far from the runner all along
  const float z = Find("Pickup").transform().position().z;
  ASSERT_GT(z, 9.0f);
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 5, z}, {0, -1, 0}, 10.0f, &hit, true));
  EXPECT_EQ(&hit.collider->gameObject(), &Find("Pickup"));
  EXPECT_FALSE(physics.Raycast({0, 5, 0}, {0, -1, 0}, 10.0f, nullptr, true));
}

// The sync hears of a collider's move from its own transform, also when only an ancestor
// without any physics of its own moved.
TEST_F(HeldColliderTest, AColliderFollowsWhenOnlyItsParentMoves) {
  Load({Object("Runner", {0, 0.5f, 0}, {Body(true), Box(), Rec()}),
        Object("Carrier", {0, 0.5f, 10}, nlohmann::json::array(),
               {{"children", {Object("Zone", {0, 0, 0}, {Box(kUnit, true), Rec()})}}})});
  StepPhysics(20);
  ASSERT_EQ(Count("Zone", "enter"), 0);
  Find("Carrier").transform().SetPosition({0, 0.5f, 0});
  StepPhysics(2);
  EXPECT_EQ(Count("Zone", "enter"), 1) << Dump(Events());
  // And away again: it leaves, and a second approach is a second entry.
  Find("Carrier").transform().SetPosition({0, 0.5f, 10});
  StepPhysics(5);
  Find("Carrier").transform().SetPosition({0, 0.5f, 0});
  StepPhysics(2);
  EXPECT_EQ(Count("Zone", "enter"), 2) << Dump(Events());
}

// A collider whose object stands still is passed over by the sync unless one of its fields
// changed: each change must still reach the simulation.
struct FieldChange {
  const char* name;
  nlohmann::json collider;
  void (*change)(Collider&);
};

void PrintTo(const FieldChange& c, std::ostream* os) {
  *os << c.name;
}

class StillColliderTest : public PhysicsTest, public ::testing::WithParamInterface<FieldChange> {};

TEST_P(StillColliderTest, AFieldWrittenWhileTheObjectStandsStillTakesEffect) {
  Load({Object("Runner", {0, 0.5f, 0}, {Body(true), Box(), Rec()}),
        Object("Zone", {0, 0.5f, 5}, {GetParam().collider, Rec()})});
  StepPhysics(20);
  ASSERT_EQ(Count("Zone", "enter"), 0);
  GetParam().change(*Find("Zone").GetComponent<Collider>());
  StepPhysics(2);
  EXPECT_EQ(Count("Zone", "enter"), 1) << Dump(Events());
}

INSTANTIATE_TEST_SUITE_P(
    Fields, StillColliderTest,
    ::testing::Values(
        FieldChange{"BoxSize", Box(kUnit, true),
                    [](Collider& c) {
                      static_cast<BoxCollider&>(c).SetSize({1, 1, 12});
                    }},
        FieldChange{"Center", Box(kUnit, true),
                    [](Collider& c) {
                      c.SetCenter({0, 0, -5});
                    }},
        FieldChange{"CapsuleHeight", Capsule(0.5f, 1.0f, 2, true),
                    [](Collider& c) { static_cast<CapsuleCollider&>(c).SetHeight(12.0f); }},
        FieldChange{"CapsuleDirection", Capsule(0.5f, 12.0f, 1, true),
                    [](Collider& c) { static_cast<CapsuleCollider&>(c).SetDirection(2); }},
        // Already overlapping as a solid; made a trigger, the overlap is an entry.
        FieldChange{"Trigger", Box({1, 1, 12}, false), [](Collider& c) { c.SetTrigger(true); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hd::test
