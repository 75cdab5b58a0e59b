// Bodies that come to rest, and colliders switched off and on: a resting body stays put until
// something wakes it (game code moving or pushing it, another body hitting it), and a switched
// collider takes part again exactly as before.
#include <functional>

#include "physics_test_fixture.h"

namespace hd::test {
namespace {

class RestTest : public PhysicsTest {
 protected:
  // A box dropped onto a ground slab, left long enough to settle and fall asleep.
  void LoadSettledBox() {
    Load({Object("Ground", {0, -0.5f, 0}, {Box({20, 1, 20})}),
          Object("Box", {0, 0.6f, 0}, {Body(false), Box(), Rec()})});
    StepPhysics(250);  // 5 s
  }
  RigidBody& BoxBody() { return *Find("Box").GetComponent<RigidBody>(); }
  glm::vec3 BoxPos() { return Find("Box").transform().position(); }
};

TEST_F(RestTest, ASettledBoxStaysOnTheGroundAndKeepsTouchingIt) {
  LoadSettledBox();
  const glm::vec3 rest = BoxPos();
  EXPECT_NEAR(rest.y, 0.5f, 0.05f);
  const int stays = Count("Box", "stay");
  StepPhysics(50);
  EXPECT_EQ(BoxPos(), rest) << "no drift while at rest";
  EXPECT_EQ(BoxBody().velocity(), glm::vec3(0.0f));
  EXPECT_EQ(Count("Box", "stay"), stays + 50) << "the contact goes on every step";
  EXPECT_EQ(Count("Box", "start"), 1);
}

struct Wake {
  const char* what;
  std::function<void(GameObject&, RigidBody&)> act;
  std::function<bool(const glm::vec3& rest, const glm::vec3& now)> moved;
};

class WakeTest : public RestTest, public ::testing::WithParamInterface<Wake> {};

TEST_P(WakeTest, GameCodeWakesARestingBody) {
  LoadSettledBox();
  const glm::vec3 rest = BoxPos();
  GetParam().act(Find("Box"), BoxBody());
  StepPhysics(10);
  EXPECT_TRUE(GetParam().moved(rest, BoxPos()))
      << GetParam().what << ": rest " << rest.x << "," << rest.y << "," << rest.z << " now "
      << BoxPos().x << "," << BoxPos().y << "," << BoxPos().z;
}

INSTANTIATE_TEST_SUITE_P(
    Wakes, WakeTest,
    ::testing::Values(Wake{"velocity",
                           [](GameObject&, RigidBody& b) {
                             b.SetVelocity({0, 5, 0});
                           },
                           [](const glm::vec3& r, const glm::vec3& n) { return n.y > r.y + 0.3f; }},
                      Wake{"force",
                           [](GameObject&, RigidBody& b) {
                             b.AddForce({0, 2000, 0});
                           },
                           [](const glm::vec3& r, const glm::vec3& n) { return n.y > r.y + 0.3f; }},
                      // Lifted by game code, it falls back down instead of hanging in the air.
                      Wake{"move",
                           [](GameObject& o, RigidBody&) {
                             o.transform().Translate({0, 2, 0});
                           },
                           [](const glm::vec3& r, const glm::vec3& n) { return n.y < r.y + 1.9f; }},
                      // Frozen and lifted, it stays where game code put it.
                      Wake{"constraints",
                           [](GameObject& o, RigidBody& b) {
                             b.FreezeAll();
                             o.transform().Translate({0, 3, 0});
                           },
                           [](const glm::vec3& r, const glm::vec3& n) { return n.y > r.y + 2.9f; }},
                      // Gravity turned round for the whole world pulls it up.
                      Wake{"gravity",
                           [](GameObject&, RigidBody& b) {
                             b.engine().FindSystem<PhysicsWorld>()->SetGravity({0, 9.81f, 0});
                           },
                           [](const glm::vec3& r, const glm::vec3& n) { return n.y > r.y + 0.1f; }},
                      // Its shape moved down into the ground by its centre alone: the ground
                      // pushes it out.
                      Wake{
                          "center",
                          [](GameObject& o, RigidBody&) {
                            o.GetComponent<Collider>()->SetCenter({0, -0.8f, 0});
                          },
                          [](const glm::vec3& r, const glm::vec3& n) { return n.y > r.y + 0.3f; }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(RestTest, AMovingBodyWakesARestingOneItHits) {
  Load({Object("Ground", {0, -0.5f, 0}, {Box({40, 1, 40})}),
        Object("Box", {0, 0.6f, 0}, {Body(false), Box(), Rec()}),
        Object("Ram", {-6, 0.6f, 0}, {Body(true), Box(), Move({0, 0, 0})})});
  StepPhysics(250);
  const glm::vec3 rest = BoxPos();
  Find("Ram").GetComponent<Mover>()->velocity = {6, 0, 0};
  StepPhysics(100);
  EXPECT_GT(BoxPos().x, rest.x + 1.0f) << "pushed along by the kinematic ram";
  EXPECT_GE(Count("Box", "start"), 2) << "ground, then the ram";
}

// Bodies left alone are passed over by the physics sync; a setter or a move brings them back.
TEST_F(RestTest, ABodyAsleepInTheAirAnswersItsSettersAndMoves) {
  Load({Object("Float", {0, 5, 0}, {Body(false, 1.0f, {{"useGravity", false}}), Box()}),
        Object("Held", {4, 0, 0}, {Body(true), Box()})});
  StepPhysics(250);
  const glm::vec3 hung = Find("Float").transform().position();
  StepPhysics(5);
  EXPECT_EQ(Find("Float").transform().position(), hung) << "asleep where it was left";
  Find("Float").GetComponent<RigidBody>()->SetUseGravity(true);
  StepPhysics(25);
  EXPECT_LT(Find("Float").transform().position().y, hung.y - 0.5f) << "gravity on: it falls";

  // A kinematic body left alone for as long, then moved by game code: Bullet has it there.
  Find("Held").transform().SetPosition({4, 0, 7});
  StepPhysics(1);
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({4, 5, 7}, {0, -1, 0}, 10.0f, &hit));
  EXPECT_EQ(&hit.collider->gameObject(), &Find("Held"));
  EXPECT_FALSE(physics.Raycast({4, 5, 0}, {0, -1, 0}, 10.0f));
}

TEST_F(RestTest, ASwitchedOffGroundLetsTheBoxFallAndCatchesItWhenBackOn) {
  Load({Object("Ground", {0, -0.5f, 0}, {Box({20, 1, 20})}),
        Object("Floor", {0, -10.5f, 0}, {Box({20, 1, 20})}),
        Object("Box", {0, 0.6f, 0}, {Body(false), Box(), Rec()})});
  StepPhysics(250);
  Find("Ground").SetActive(false);
  StepPhysics(25);
  EXPECT_LT(BoxPos().y, 0.0f) << "nothing under it any more";
  Find("Ground").SetActive(true);
  Find("Box").transform().SetPosition({0, 0.6f, 0});
  Find("Box").GetComponent<RigidBody>()->SetVelocity({0, 0, 0});
  StepPhysics(150);
  EXPECT_NEAR(BoxPos().y, 0.5f, 0.05f) << "the ground is back";
}

TEST_F(RestTest, ASwitchedOffColliderIsOutUntilSwitchedOnAgain) {
  Load({Object("Ground", {0, -0.5f, 0}, {Box({20, 1, 20})}),
        Object("Box", {0, 3, 0}, {Body(false), Box(), Rec()})});
  auto* ground = Find("Ground").GetComponent<BoxCollider>();
  ground->SetEnabled(false);
  StepPhysics(50);
  EXPECT_LT(BoxPos().y, -1.0f);
  EXPECT_EQ(Count("Box", "start"), 0);
  ground->SetEnabled(true);
  Find("Box").transform().SetPosition({0, 3, 0});
  Find("Box").GetComponent<RigidBody>()->SetVelocity({0, 0, 0});
  StepPhysics(100);
  EXPECT_NEAR(BoxPos().y, 0.5f, 0.05f);
  EXPECT_EQ(Count("Box", "start"), 1);
}

TEST_F(RestTest, ATriggerThatAppearsAroundARestingBodyReportsIt) {
  Load({Object("Ground", {0, -0.5f, 0}, {Box({20, 1, 20})}),
        Object("Box", {0, 0.6f, 0}, {Body(false), Box(), Rec()}),
        Object("Zone", {0, 0.5f, 0}, {Box({3, 3, 3}, true), Rec()}, {{"active", false}})});
  StepPhysics(250);
  Find("Zone").SetActive(true);
  StepPhysics(2);
  EXPECT_EQ(Count("Zone", "enter"), 1) << Dump(Events());
  EXPECT_EQ(Count("Box", "enter"), 1);
}

// While a stack sleeps, Bullet leaves its contacts alone and the events are taken from what
// the last look found: every step still reports each resting pair with the same point, and a
// change to the stack is seen at once.
TEST_F(RestTest, ASleepingStackReportsTheSameContactsEveryStepUntilItChanges) {
  Load({Object("Ground", {0, -0.5f, 0}, {Box({20, 1, 20})}),
        Object("Box", {0, 0.6f, 0}, {Body(false), Box(), Rec()}),
        Object("Top", {0, 1.7f, 0}, {Body(false), Box(), Rec()})});
  StepPhysics(300);
  ASSERT_NEAR(Find("Top").transform().position().y, 1.5f, 0.05f);
  const std::size_t before = Events().size();
  StepPhysics(20);
  std::vector<Event> top, box;
  for (std::size_t i = before; i < Events().size(); ++i) {
    const Event& e = Events()[i];
    EXPECT_EQ(e.kind, "stay") << Dump(Events());
    (e.receiver == "Top" ? top : box).push_back(e);
  }
  ASSERT_EQ(top.size(), 20u);
  ASSERT_EQ(box.size(), 40u) << "the ground and the top box";
  for (const Event& e : top) {
    EXPECT_EQ(e.other, "Box");
    EXPECT_EQ(e.point, top[0].point);
    EXPECT_EQ(e.normal, top[0].normal);
    EXPECT_EQ(e.relative, glm::vec3(0.0f));
  }
  Find("Top").GetComponent<BoxCollider>()->SetEnabled(false);
  StepPhysics(1);
  const std::size_t off = Events().size();
  StepPhysics(5);
  ASSERT_EQ(Events().size(), off + 5) << "the box on the ground only: " << Dump(Events());
  for (std::size_t i = off; i < Events().size(); ++i) {
    EXPECT_EQ(Events()[i].receiver, "Box");
    EXPECT_EQ(Events()[i].other, "Ground");
  }
}

}  // namespace
}  // namespace hd::test
