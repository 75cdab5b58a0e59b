// The shipped templates of the bull, its pickups and the finishes hold what the run relies on.
#include "bull_fixture.h"
#include "game/fighter.h"
#include "game/outline_blink.h"
#include "game/skin_table.h"
#include "platform/render/mesh_renderer.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

namespace hd::game {
namespace {

using testing::BullTest;

TEST_F(BullTest, TheBullCarriesEverythingItsBehaviourPointsAt) {
  Load();
  EXPECT_EQ(bull->gameObject().tag(), tag::Player);
  // An empty list would let the loop over the parts pass without checking anything, so it is ruled
  // out first.
  ASSERT_FALSE(bull->coat.empty()) << "the head and legs wear the skin too";
  for (const auto& part : bull->coat) EXPECT_TRUE(part);
  EXPECT_TRUE(bull->anim);
  EXPECT_TRUE(bull->healthbar);
  EXPECT_TRUE(bull->fighting_bar);
  EXPECT_TRUE(bull->hitparticle);
  EXPECT_TRUE(bull->bullmesh);
  // The horn flash switches an outline that sits on the horns' first child, not on the horns
  // object itself.
  EXPECT_NE(bull->_horns->transform().GetChild(0)->gameObject().GetComponent<OutlineBlink>(),
            nullptr);
  auto* body = bull->gameObject().GetComponent<RigidBody>();
  ASSERT_NE(body, nullptr);
  // Forces do not move a kinematic body, so the position the run sets is not disturbed by
  // collisions.
  EXPECT_TRUE(body->isKinematic);
  EXPECT_NE(bull->gameObject().GetComponent<BoxCollider>(), nullptr);
  // The middle point switches the box off, so without this second collider the fighter would have
  // nothing to touch.
  EXPECT_NE(bull->gameObject().GetComponentInChildren<CapsuleCollider>(), nullptr)
      << "the collider that stays for the fight";
  // The barrier dash switches off the object three levels above the bar. If that were the bull,
  // the dash would switch off the bull along with its interface.
  EXPECT_NE(bull->healthbar->transform().parent()->parent()->parent(), &bull->transform())
      << "the run-up hides the bar's interface, not the bull";
}

// The stored "Item" picks the table's entry: the body, head, ears and legs wear it, the parts
// that are not hide keep their own; an item the table lacks leaves the bull as it was.
TEST_F(BullTest, TheSkinFromTheProfileDressesTheWholeHide) {
  const char* kHide[] = {"Bull/Body", "Bull/Head/Skull", "Bull/Head/EarL", "Bull/LegFL",
                         "Bull/LegBR"};
  const char* kOwn[] = {"Bull/Head/Horns/HornMesh/HornL", "Bull/Head/EyeL", "Bull/Head/Snout",
                        "Bull/LegFL/Hoof", "Bull/Tail"};
  // The path is looked up at each call because each case loads a new scene, which would leave a
  // stored object behind.
  const auto material = [&](const char* path) {
    return At(path)->GetComponent<MeshRenderer>()->GetMaterial();
  };
  for (const int item : {0, 3, 8}) {
    SCOPED_TRACE(item);
    // The item is stored before the scene loads, since the bull is dressed while the scene starts
    // up.
    profile().SetInt(key::Item, item);
    Load();
    Material* skin = SkinTable::inst->MaterialOf(item);
    ASSERT_NE(skin, nullptr);
    for (const char* part : kHide) EXPECT_EQ(material(part), skin) << part;
    for (const char* part : kOwn) {
      // The first check rules out the chosen skin. The second rules out the whole table, whose
      // materials are its children, so a part wrongly dressed in some other skin is caught too.
      EXPECT_NE(material(part), skin) << part;
      EXPECT_NE(material(part)->gameObject().transform().parent(), &SkinTable::inst->transform())
          << part;
    }
  }
  // These lie below the table, just past its last entry, 8, and far outside it.
  for (const int item : {-1, 9, 1000}) {
    SCOPED_TRACE(item);
    profile().SetInt(key::Item, item);
    Load();
    EXPECT_EQ(material("Bull/Body")->gameObject().name(), "Base") << "the undressed hide";
  }
}

TEST_F(BullTest, PickupsAreTaggedTriggersWithTheirFirstChild) {
  for (const char* name : {"drink", "drinkpack", "cash"}) {
    // At z 30 the item is far out of the bull's reach, so it is still there to be inspected.
    Load({Copy(name, "Item", {0, 0, 30})});
    GameObject* item = At("Course/Item");
    auto* volume = item->GetComponent<BoxCollider>();
    ASSERT_NE(volume, nullptr) << name;
    EXPECT_TRUE(volume->isTrigger) << name;
    // Taking a pickup detaches its first child and leaves it behind, so a template without one
    // would break that.
    EXPECT_NE(item->transform().GetChild(0), nullptr) << name;
  }
}

TEST_F(BullTest, TheLevelSetUpFindsTheFighterInThePlacedFightFinish) {
  // This scene is built without the bull fixture's own loading, because the level manager's
  // placing is what is tested. With end_onfight set, the fight finish and not the barrier is put
  // at the level's finish point.
  nlohmann::json scene = nlohmann::json::parse(R"({"objects": [
    {"name": "GM", "components": [{"type": "GameManager"}]},
    {"name": "L0", "active": false, "children": [{"name": "End", "position": [0, 0, 40]}]},
    {"name": "LM", "components": [{"type": "LevelManager", "testing": true,
      "barrier_finish": "barrier_finish", "onfight_finish": "onfight_finish",
      "levels": [{"end_onfight": true, "levelObj": "L0", "finishpoint": "L0/End"}]}]}]})");
  profile().SetInt(key::LevelText, 1);
  engine().LoadSceneFromJson(scene, "set-up test", 1);
  // One frame lets the level manager place the finish and hand the fighter to the game manager.
  engine().Step();
  Fighter* f = GameManager::Inst->fight_instance.Get();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->gameObject().activeSelf()) << "he stands in the ring, seen from the run";
  EXPECT_TRUE(f->targetpos);
  EXPECT_TRUE(f->_Hslider);
  EXPECT_GT(f->manpower, 1.0f);
  EXPECT_NE(f->gameObject().GetComponent<CapsuleCollider>(), nullptr);
  GameObject* line = engine().FindActiveByName("Finish");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->tag(), tag::Finish);
  // After the finish line the bull walks to the line's first child, so a placed line without one
  // would give it nowhere to go.
  EXPECT_NE(line->transform().GetChild(0), nullptr) << "the walk target";
}

// Wherever the bull ran, it stops somewhere on the fighter's way in, so the contest starts; a
// fighter that walks past it would leave the level with no end.
TEST_F(BullTest, TheShippedFighterReachesTheBullFromEveryLane) {
  // The lanes reach 3 to either side, and the slider is set before the run so that the bull has
  // time to drift into its lane.
  for (const float lane : {-3.0f, -1.5f, 0.0f, 1.5f, 3.0f}) {
    Load({Copy("onfight_finish", "Fight", {0, 0, 20})});
    Steer().SetValue(lane);
    StartRun();
    Fighter* fighter = nullptr;
    // The loop ends as soon as the fighter has stopped. The limit of 1000 steps is 20 s, so a
    // fighter that walks past the bull fails the test and does not hang it.
    for (int step = 0; step < 1000 && !(fighter && fighter->stopped()); ++step) {
      StepPhysics();
      // The fighter is searched for only until he is found, and he can be found only once he is
      // active, which happens when the bull reaches the middle point. A null after the loop
      // therefore means the bull never got there.
      if (!fighter) {
        if (GameObject* f = engine().FindActiveByName("Fighter"))
          fighter = f->GetComponent<Fighter>();
      }
    }
    ASSERT_NE(fighter, nullptr) << "lane " << lane << ": the bull never reached the middle point";
    EXPECT_TRUE(fighter->stopped()) << "lane " << lane << ": the fighter never touched the bull";
  }
}

}  // namespace
}  // namespace hd::game
