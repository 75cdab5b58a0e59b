// The shipped obstacle and enemy templates: each has the layout its behaviour relies on, and
// a bull driven down a track through one of each meets them all.
#include <string>
#include <utility>

#include "game/barrier.h"
#include "game/box.h"
#include "game/enemy.h"
#include "game/fence_detection.h"
#include "game/props_force.h"
#include "obstacle_fixture.h"

namespace hd::game {
namespace {

using testing::BoxShape;
using testing::Obj;

class TemplateTest : public testing::RunTest {
 protected:
  // The shipped assets are set up in the constructor, before a test body runs, because Place() and
  // ValidateTemplate() both look templates up by name.
  TemplateTest() { UseShippedAssets(); }
  GameObject* Place(const std::string& name, const glm::vec3& at) {
    return engine().Instantiate(engine().assets().GetTemplate(name), at, glm::quat(1, 0, 0, 0));
  }
};

TEST_F(TemplateTest, EveryTemplateBuilds) {
  // Validating by name inside a loop with a non-fatal check lets one broken template be reported
  // without hiding the state of the rest.
  for (const char* name : {"barrier", "box", "fence", "prop", "enemy", "hit_particle"}) {
    EXPECT_NO_THROW(engine().ValidateTemplate(name)) << name;
  }
}

TEST_F(TemplateTest, EachHasTheLayoutItsBehaviourNeeds) {
  Load({});
  GameObject* barrier = Place("barrier", {});
  ASSERT_TRUE(barrier && barrier->GetComponent<Barrier>());
  // The pieces are the direct children. Each needs a body of its own with some constraint set, so
  // that the barrier stands still until it is hit.
  EXPECT_GE(barrier->transform().childCount(), 6u);
  for (Transform* piece : barrier->transform().children()) {
    auto* body = piece->gameObject().GetComponent<RigidBody>();
    ASSERT_NE(body, nullptr) << piece->gameObject().name();
    EXPECT_TRUE(body->constraints.any()) << "held until broken";
  }

  GameObject* box = Place("box", {});
  ASSERT_NE(box, nullptr);
  // The Box behaviour sits on a child with the trigger collider, while the rigid body is on that
  // child's parent. Moving either one to another level of the template breaks these checks.
  Box* trigger = box->GetComponentInChildren<Box>(true);
  ASSERT_NE(trigger, nullptr);
  EXPECT_GT(trigger->_hurdlePower, 0.0f);
  EXPECT_TRUE(trigger->gameObject().GetComponent<BoxCollider>()->isTrigger);
  ASSERT_NE(trigger->transform().parent(), nullptr);
  EXPECT_NE(trigger->transform().parent()->gameObject().GetComponent<RigidBody>(), nullptr);

  GameObject* fence = Place("fence", {});
  ASSERT_TRUE(fence && fence->GetComponent<Fencedetection>());
  EXPECT_TRUE(fence->GetComponent<BoxCollider>()->isTrigger);
  ASSERT_NE(fence->transform().GetChild(0), nullptr);
  EXPECT_FALSE(fence->transform().GetChild(0)->gameObject().activeSelf());

  GameObject* prop = Place("prop", {});
  ASSERT_TRUE(prop && prop->GetComponent<Propsforce>() && prop->GetComponent<RigidBody>());
  EXPECT_FALSE(prop->GetComponent<BoxCollider>()->isTrigger);

  GameObject* enemy = Place("enemy", {});
  ASSERT_TRUE(enemy && enemy->GetComponent<Enemy>());
  EXPECT_TRUE(enemy->GetComponent<RigidBody>()->isKinematic);
  EXPECT_TRUE(enemy->GetComponent<CapsuleCollider>()->isTrigger);
  // The reference has to lead to the animator on this very copy, so the pointers themselves are
  // compared.
  EXPECT_EQ(enemy->GetComponent<Enemy>()->anim.Get(), enemy->GetComponent<Animator>());
}

TEST_F(TemplateTest, ABullDrivenThroughOneOfEachMeetsThemAll) {
  Load({Obj("Ground", {0, -0.5f, 50}, {BoxShape({40, 1, 200})})}, 40.0f);
  // Each in a lane of its own, so that nothing thrown lands on the next one.
  const std::pair<const char*, glm::vec3> course[] = {{"barrier", {0, 0, 5}},
                                                      {"box", {-5, 0, 15}},
                                                      {"fence", {5, 0, 25}},
                                                      {"prop", {-10, 0, 35}},
                                                      {"enemy", {10, 0, 45}}};
  for (const auto& [name, at] : course) ASSERT_NE(Place(name, at), nullptr) << name;
  // The costs are read before the drive, since the box and the fence no longer have their
  // behaviours afterwards. The enemy and prop objects are looked up early too, and their pointers
  // are used while both objects still exist.
  const float hurdles = engine().FindBehaviour<Box>()->_hurdlePower +
                        engine().FindBehaviour<Fencedetection>()->_hurdlePower;
  GameObject* man = &engine().FindBehaviour<Enemy>()->gameObject();
  GameObject* prop = &engine().FindBehaviour<Propsforce>()->gameObject();
  for (const auto& [name, at] : course) {
    // The bull is walked through each obstacle in 0.2 steps, from 6 units before it to just under
    // 2 past it. For the barrier at z 5 that is z -1 to nearly 7. Much longer steps could jump
    // over a thin collider without touching it.
    for (float dz = -6.0f; dz < 2.0f; dz += 0.2f) BullTo({at.x, 0.5f, at.z + dz});
  }
  Bull().transform().SetPosition(kParked);
  RunFor(0.5);

  // Starting from 40, only the box, the fence and the enemy's blow cost power. The barrier and the
  // prop take nothing, so a change that makes either of them hurt the bull fails here.
  EXPECT_FLOAT_EQ(bull->_bullPower, 40.0f - hurdles - Enemy::kBlow);
  EXPECT_FALSE(RunEnded());
  EXPECT_EQ(engine().FindBehaviour<Barrier>(), nullptr);
  EXPECT_EQ(engine().FindBehaviour<Box>(), nullptr);
  EXPECT_EQ(engine().FindBehaviour<Fencedetection>(), nullptr);
  ASSERT_NE(engine().FindActiveByName("Broken"), nullptr);
  EXPECT_FALSE(man->GetComponent<RigidBody>()->isKinematic);
  // The enemy stood at z 45, so it must have flown more than 10 units. The prop stood at 35 and
  // must have moved more than 5.
  EXPECT_GT(man->transform().position().z, 55.0f) << "thrown far ahead";
  EXPECT_GT(prop->transform().position().z, 40.0f) << "shoved down the track";
  // The prop was touched before the last half second, so its three seconds have certainly run out
  // by now. The prop pointer must not be used past this point.
  RunFor(3.0);
  EXPECT_EQ(engine().FindBehaviour<Propsforce>(), nullptr);
}

}  // namespace
}  // namespace hd::game
