// Trigger and contact events through the engine's step loop: one entry per overlap, start then
// stay for solid touches, pairs that end when colliders or objects are switched off, a trigger
// that turns solid, several entries in one step, and the pairs Bullet would filter out.
#include "physics_test_fixture.h"

namespace hd::test {
namespace {

using Events_t = std::vector<Event>;

class TriggerTest : public PhysicsTest {
 protected:
  // A kinematic bull moving +z at 5 units/s (0.1 per step) toward a static trigger at z = 3.
  void LoadRun() {
    Load({Object("Bull", {0, 0, 0}, {Body(true), Box(), Rec(), Move({0, 0, 5})}),
          Object("Cash", {0, 0, 3}, {Box({1, 1, 1}, true), Rec()})});
  }
};

TEST_F(TriggerTest, KinematicBodyEntersStaticTriggerOnceWhileItStaysInside) {
  LoadRun();
  StepPhysics(30);  // z reaches 3: deep inside
  ASSERT_EQ(Count("Cash", "enter"), 1) << Dump(Events());
  ASSERT_EQ(Count("Bull", "enter"), 1);
  const Event entry = Of("Cash", "enter")[0];
  EXPECT_EQ(entry.other, "Bull");
  EXPECT_EQ(Of("Bull", "enter")[0].other, "Cash");
  EXPECT_EQ(Of("Bull", "enter")[0].step, entry.step) << "both sides hear it in the same step";
  // Faces meet at z = 2 (step 20, the bull moves before the world steps); the first step that
  // finds them touching reports it.
  EXPECT_GE(entry.step, 20);
  EXPECT_LE(entry.step, 21);
  EXPECT_EQ(Count("Cash", "start") + Count("Cash", "stay"), 0)
      << "a trigger never reports contacts";
}

TEST_F(TriggerTest, LeavingAndEnteringAgainFiresAgain) {
  LoadRun();
  StepPhysics(50);  // z = 5: left through the far side
  ASSERT_EQ(Count("Cash", "enter"), 1);
  Find("Bull").GetComponent<Mover>()->velocity = {0, 0, -5};
  StepPhysics(20);  // back to z = 3
  EXPECT_EQ(Count("Cash", "enter"), 2) << Dump(Events());
  EXPECT_EQ(Count("Bull", "enter"), 2);
}

TEST_F(TriggerTest, TwoVolumesEnteredInTheSameStepBothFireInThatStep) {
  // Created right-then-left so that creation order, not position, decides the order.
  Load({Object("Bull", {0, 0, 0}, {Body(true), Box({3, 1, 1}), Rec(), Move({0, 0, 5})}),
        Object("CashRight", {1, 0, 3}, {Box({1, 1, 1}, true), Rec()}),
        Object("CashLeft", {-1, 0, 3}, {Box({1, 1, 1}, true), Rec()})});
  StepPhysics(30);
  const Events_t bull = Of("Bull", "enter");
  ASSERT_EQ(bull.size(), 2u) << Dump(Events());
  EXPECT_EQ(bull[0].step, bull[1].step);
  EXPECT_EQ(bull[0].other, "CashRight");
  EXPECT_EQ(bull[1].other, "CashLeft");
  EXPECT_EQ(Count("CashRight", "enter"), 1);
  EXPECT_EQ(Count("CashLeft", "enter"), 1);
}

TEST_F(TriggerTest, VolumeRemovedInItsHandlerStillLetsTheOtherEntryOfTheStepThrough) {
  Load({Object("Bull", {0, 0, 2.5f}, {Body(true), Box({3, 1, 1}), Rec()}),
        Object("A", {1, 0, 3}, {Box({1, 1, 1}, true), Rec()}),
        Object("B", {-1, 0, 3}, {Box({1, 1, 1}, true), Rec()})});
  StepPhysics();
  ASSERT_EQ(Count("Bull", "enter"), 2);
  engine.Destroy(&Find("A"));
  engine.Destroy(&Find("B"));
  StepPhysics(3);
  EXPECT_EQ(Count("Bull", "enter"), 2);
  EXPECT_EQ(physics.touchingPairCount(), 0u);
}

// Which kinds of object meet, and how.
struct PairCase {
  const char* name;
  nlohmann::json other_components;  // on "Other", overlapping the kinematic "Mover"
  bool trigger_pair;
  bool meets;
  friend void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }
};

class PairKindTest : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairKindTest, PairsNeedABodyAndKinematicOnesCount) {
  const PairCase& c = GetParam();
  nlohmann::json comps = c.other_components;
  comps.push_back(Rec());
  Load({Object("Mover", {0, 0, 0}, {Body(true), Box(), Rec()}),
        Object("Other", {0, 0.5f, 0}, comps),
        // A static solid and a static trigger overlapping each other never meet.
        Object("WallA", {5, 0, 0}, {Box(), Rec()}),
        Object("WallB", {5, 0.5f, 0}, {Box({1, 1, 1}, true), Rec()})});
  StepPhysics(3);
  EXPECT_EQ(Count("WallA", "enter") + Count("WallA", "start") + Count("WallB", "enter"), 0);
  if (!c.meets) {
    EXPECT_TRUE(Events().empty()) << Dump(Events());
    return;
  }
  if (c.trigger_pair) {
    EXPECT_EQ(Count("Mover", "enter"), 1) << Dump(Events());
    EXPECT_EQ(Count("Other", "enter"), 1);
  } else {
    EXPECT_EQ(Count("Mover", "start"), 1) << Dump(Events());
    EXPECT_EQ(Count("Mover", "stay"), 2);
    EXPECT_EQ(Count("Other", "start"), 1);
    EXPECT_EQ(Count("Other", "stay"), 2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PairKindTest,
    ::testing::Values(
        PairCase{"KinematicVsStatic", {Box()}, false, true},
        PairCase{"KinematicVsStaticTrigger", {Box({1, 1, 1}, true)}, true, true},
        PairCase{"KinematicVsKinematic", {Body(true), Box()}, false, true},
        PairCase{"KinematicVsKinematicTrigger", {Body(true), Box({1, 1, 1}, true)}, true, true},
        PairCase{"KinematicVsHeldDynamic",
                 {Body(false, 2.0f,
                       {{"constraints",
                         {{"freezePositionX", true},
                          {"freezePositionY", true},
                          {"freezePositionZ", true},
                          {"freezeRotationX", true},
                          {"freezeRotationY", true},
                          {"freezeRotationZ", true}}}}),
                  Box()},
                 false,
                 true},
        PairCase{"KinematicVsCapsule", {Capsule(0.4f, 2.0f, 1)}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, SwitchedOffBehavioursHearNothingWhileTheOtherSideDoes) {
  LoadRun();
  Find("Cash").GetComponent<Recorder>()->SetEnabled(false);
  StepPhysics(25);
  EXPECT_EQ(Count("Cash", "enter"), 0);
  EXPECT_EQ(Count("Bull", "enter"), 1);
}

class ContactTest : public PhysicsTest {
 protected:
  // A kinematic bull overlapping a solid static barrier from the start.
  void LoadTouching() {
    Load({Object("Bull", {0, 0, 0}, {Body(true), Box(), Rec()}),
          Object("Barrier", {0, 0, 0.8f}, {Box(), Rec()})});
  }
};

TEST_F(ContactTest, SolidTouchStartsOnceThenStaysEachStep) {
  LoadTouching();
  StepPhysics(5);
  const Events_t start = Of("Barrier", "start");
  ASSERT_EQ(start.size(), 1u) << Dump(Events());
  EXPECT_EQ(start[0].step, 1);
  const Events_t stay = Of("Barrier", "stay");
  ASSERT_EQ(stay.size(), 4u);
  for (std::size_t i = 0; i < stay.size(); ++i) EXPECT_EQ(stay[i].step, 2 + std::int64_t(i));
  EXPECT_EQ(Count("Bull", "start"), 1);
  EXPECT_EQ(Count("Bull", "stay"), 4);
  EXPECT_EQ(Count("Bull", "enter"), 0);
}

// At a chosen step, its handler gives another object a recorder.
class Recruiter : public Behaviour {
 public:
  Ref<GameObject> target;
  std::int64_t at_step = 0;
  void OnContactStay(const Contact&) override {
    if (engine().FindSystem<PhysicsWorld>()->stepCount() == at_step && target)
      target->AddComponent<Recorder>();
  }
};

// Objects with no behaviour for an event are passed over; one that gains a receiver from an
// earlier handler of the same step hears the rest of that step.
TEST_F(ContactTest, AReceiverAddedByAHandlerHearsTheLaterEventsOfTheSameStep) {
  Load({Object("Bull", {0, 0, 0}, {Body(true), Box()}), Object("Near", {0, 0, 0.8f}, {Box()}),
        Object("Far", {0, 0, -0.8f}, {Box()})});
  auto* recruiter = Find("Near").AddComponent<Recruiter>();
  recruiter->target = &Find("Far");
  recruiter->at_step = 3;
  StepPhysics(4);
  const Events_t far = Of("Far", "stay");
  ASSERT_EQ(far.size(), 2u) << Dump(Events());
  EXPECT_EQ(far[0].step, 3);
  EXPECT_EQ(far[0].other, "Bull");
  EXPECT_EQ(Count("Far", "start"), 0) << "the pair began before it had a receiver";
}

TEST_F(ContactTest, ContactNamesTheOtherSideAndPointsAwayFromIt) {
  LoadTouching();
  StepPhysics();
  const Event bull = Of("Bull", "start").at(0);
  const Event barrier = Of("Barrier", "start").at(0);
  EXPECT_EQ(bull.other, "Barrier");
  EXPECT_EQ(bull.owner, "Barrier");
  EXPECT_EQ(barrier.other, "Bull");
  // The barrier lies ahead (+z): the bull is pushed back, the barrier forward.
  EXPECT_NEAR(bull.normal.z, -1.0f, 1e-4f);
  EXPECT_NEAR(barrier.normal.z, 1.0f, 1e-4f);
  EXPECT_GT(bull.point.z, 0.25f);
  EXPECT_LT(bull.point.z, 0.55f);
  EXPECT_EQ(bull.relative, -barrier.relative);
}

TEST_F(ContactTest, MovingKinematicBodyHasRelativeVelocity) {
  Load({Object("Bull", {0, 0, 0}, {Body(true), Box(), Rec(), Move({0, 0, 5})}),
        Object("Barrier", {0, 0, 1.5f}, {Box(), Rec()})});
  StepPhysics(10);
  const Events_t start = Of("Bull", "start");
  ASSERT_EQ(start.size(), 1u) << Dump(Events());
  EXPECT_NEAR(start[0].relative.z, 5.0f, 1e-3f);
}

// Ways a touching pair ends; each must also start again once undone while still touching.
struct EndCase {
  const char* name;
  void (*end)(GameObject& barrier);
  void (*undo)(GameObject& barrier);
  friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

class PairEndTest : public ContactTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(PairEndTest, EndsAndStartsAgainWhileStillTouching) {
  LoadTouching();
  StepPhysics(2);  // start, stay
  GetParam().end(Find("Barrier"));
  Events().clear();
  StepPhysics(2);
  EXPECT_TRUE(Events().empty()) << Dump(Events());
  EXPECT_EQ(physics.touchingPairCount(), 0u);
  GetParam().undo(Find("Barrier"));
  StepPhysics(2);
  EXPECT_EQ(Count("Bull", "start"), 1) << Dump(Events());
  EXPECT_EQ(Count("Bull", "stay"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PairEndTest,
    ::testing::Values(EndCase{"ColliderSwitchedOff",
                              [](GameObject& o) { o.GetComponent<Collider>()->SetEnabled(false); },
                              [](GameObject& o) { o.GetComponent<Collider>()->SetEnabled(true); }},
                      EndCase{"ObjectSwitchedOff", [](GameObject& o) { o.SetActive(false); },
                              [](GameObject& o) { o.SetActive(true); }},
                      EndCase{"ObjectMovedAway",
                              [](GameObject& o) {
                                o.transform().SetPosition({0, 0, 5});
                              },
                              [](GameObject& o) {
                                o.transform().SetPosition({0, 0, 0.8f});
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactTest, RemovedColliderEndsThePairAndANewOneStartsIt) {
  LoadTouching();
  StepPhysics(2);
  engine.Destroy(&Find("Barrier"));
  StepPhysics(2);
  EXPECT_EQ(physics.touchingPairCount(), 0u);
  Events().clear();
  GameObject* again = engine.CreateObject("Barrier2");
  again->transform().SetPosition({0, 0, 0.8f});
  again->AddComponent<BoxCollider>();
  StepPhysics();
  EXPECT_EQ(Count("Bull", "start"), 1) << Dump(Events());
  EXPECT_EQ(Of("Bull", "start")[0].other, "Barrier2");
}

TEST_F(ContactTest, TriggerThatBecomesSolidStopsEnteringAndStartsTouching) {
  Load({Object("Bull", {0, 0, 0}, {Body(true), Box(), Rec()}),
        Object("Enemy", {0, 0, 0.8f}, {Body(true), Capsule(0.5f, 2, 1, true), Rec()})});
  StepPhysics(3);
  ASSERT_EQ(Count("Enemy", "enter"), 1);
  Find("Enemy").GetComponent<Collider>()->SetTrigger(false);
  StepPhysics(3);
  EXPECT_EQ(Count("Enemy", "enter"), 1) << Dump(Events());
  EXPECT_EQ(Count("Enemy", "start"), 1);
  EXPECT_EQ(Count("Enemy", "stay"), 2);
  EXPECT_EQ(Count("Bull", "start"), 1);
  // And back: the solid pair ends, a trigger entry follows.
  Find("Enemy").GetComponent<Collider>()->SetTrigger(true);
  StepPhysics(2);
  EXPECT_EQ(Count("Enemy", "enter"), 2);
  EXPECT_EQ(Count("Enemy", "stay"), 2);
}

TEST_F(ContactTest, DynamicBodyRestingOnTheGroundKeepsOneContact) {
  Load({Object("Ground", {0, -0.5f, 0}, {Box({20, 1, 20}), Rec()}),
        Object("Crate", {0, 0.6f, 0}, {Body(false, 3.0f), Box(), Rec()})});
  StepPhysics(150);  // falls 0.1, bounces a little, settles
  EXPECT_EQ(Count("Crate", "start"), 1) << Dump(Events());
  EXPECT_EQ(Count("Ground", "start"), 1);
  const Events_t stay = Of("Crate", "stay");
  ASSERT_FALSE(stay.empty());
  EXPECT_EQ(stay.back().step, 150);
  EXPECT_EQ(Of("Crate", "start")[0].step + static_cast<std::int64_t>(stay.size()), 150);
  EXPECT_NEAR(Find("Crate").transform().position().y, 0.5f, 0.02f);
  EXPECT_EQ(Of("Crate", "start")[0].owner, "Ground");
}

class ChildColliderTest : public PhysicsTest {
 protected:
  // A kinematic bull whose horns (a child with its own collider) reach 2 ahead of it.
  void LoadBullWithHorns(const glm::vec3& bull_velocity) {
    Load({Object("Bull", {0, 0, 0}, {Body(true), Box({1, 1, 1}), Rec(), Move(bull_velocity)},
                 {{"children", {Object("Horns", {0, 0, 2}, {Box({0.5f, 0.5f, 0.5f}), Rec()})}}}),
          Object("Gate", {0, 0, 4}, {Box({1, 1, 1}, true), Rec()})});
  }
};

TEST_F(ChildColliderTest, CollidersOnChildrenOfAMovingBodyFollowIt) {
  LoadBullWithHorns({0, 0, 5});
  StepPhysics(8);  // horns front at 2.25 + 0.8 = 3.05: just short of the gate's face at 3.5
  EXPECT_EQ(Count("Gate", "enter"), 0) << Dump(Events());
  StepPhysics(8);
  ASSERT_EQ(Count("Gate", "enter"), 1) << Dump(Events());
  EXPECT_EQ(Of("Gate", "enter")[0].other, "Horns");
  // The horns' object and the body's object both hear it.
  EXPECT_EQ(Count("Horns", "enter"), 1);
  EXPECT_EQ(Count("Bull", "enter"), 1);
}

TEST_F(ChildColliderTest, ContactWithAChildColliderNamesTheBodyObject) {
  Load({Object("Bull", {0, 0, 0}, {Body(true), Rec()},
               {{"children", {Object("Horns", {0, 0, 2}, {Box({0.5f, 0.5f, 0.5f})})}}}),
        Object("Fighter", {0, 0, 2.5f}, {Capsule(0.4f, 2, 1), Rec()})});
  StepPhysics();
  const Events_t start = Of("Fighter", "start");
  ASSERT_EQ(start.size(), 1u) << Dump(Events());
  EXPECT_EQ(start[0].other, "Horns");
  EXPECT_EQ(start[0].owner, "Bull");
  EXPECT_EQ(Count("Bull", "start"), 1);
}

TEST_F(ChildColliderTest, DetachedChildKeepsItsWorldPlace) {
  LoadBullWithHorns({0, 0, 0});
  Find("Bull").transform().SetPosition({0, 0, 1});
  StepPhysics();
  GameObject& horns = Find("Bull/Horns");
  horns.transform().SetParent(nullptr, true);
  Find("Bull").transform().SetPosition({10, 0, 0});
  StepPhysics();
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 0, -5}, {0, 0, 1}, 100.0f, &hit));
  EXPECT_EQ(hit.collider.Get(), horns.GetComponent<Collider>());
  EXPECT_NEAR(hit.point.z, 2.75f, 1e-3f);
}

}  // namespace
}  // namespace hd::test
