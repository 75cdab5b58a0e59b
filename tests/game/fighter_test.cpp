// The final fight through the shipped fight finish: the walk to the middle point, the
// fighter's approach, the contest start, the drain and the bull's defeat.
#include "bull_fixture.h"
#include "game/fighter.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"

namespace hd::game {
namespace {

using testing::BullTest;

// Widens `box` over every renderer of the subtree.
void SpanRenderers(Transform& t, Bounds& box) {
  if (auto* r = t.gameObject().GetComponent<MeshRenderer>()) box.Encapsulate(r->bounds());
  for (Transform* c : t.children()) SpanRenderers(*c, box);
}

class FightTest : public BullTest {
 protected:
  // The fight finish 20 ahead of the bull: its finish line at z 8, the middle point at 20.
  void LoadFight() {
    Load({Copy("onfight_finish", "Fight", {0, 0, 20})});
    fighter =
        At("Course/Fight/MidPoint")->transform().GetChild(0)->gameObject().GetComponent<Fighter>();
    ASSERT_NE(fighter, nullptr);
    GameManager::Inst->fight_instance = fighter;
    bull->_fightingPower = 100.0f;
    StartRun();
  }
  // Runs until the fight has started, at most `limit` physics steps.
  void RunToContact(int limit = 2000) {
    for (int i = 0; i < limit && !fighter->stopped(); ++i) StepPhysics();
    ASSERT_TRUE(fighter->stopped());
  }
  GameObject& FighterObject() { return fighter->gameObject(); }
  Fighter* fighter = nullptr;
};

TEST_F(FightTest, TheFighterWaitsInTheRingThenWalksUpAt7UnitsPerSecond) {
  LoadFight();
  EXPECT_TRUE(FighterObject().activeInHierarchy()) << "in view before the bull arrives";
  const glm::vec3 spot = FighterObject().transform().position();
  for (int i = 0; i < 1000 && (GameManager::_startlevel || bull->checkfinish); ++i) {
    EXPECT_EQ(FighterObject().transform().position(), spot) << "he waits for the bull";
    StepPhysics();
  }
  EXPECT_FALSE(bull->checkfinish) << "the bull stands at the middle point";
  const glm::vec3 before = FighterObject().transform().position();
  engine().RunFrames(6);
  EXPECT_NEAR(glm::length(FighterObject().transform().position() - before), 7.0f * 6 / 60, 1e-4f);
}

TEST_F(FightTest, TouchingTheBullStartsTheContestAndStopsTheApproachForGood) {
  LoadFight();
  RunToContact();
  EXPECT_TRUE(bull->anim->GetBool(anim::Fight));
  EXPECT_FALSE(bull->anim->GetBool(anim::IdleOnlast));
  EXPECT_TRUE(fighter->anim->GetBool(anim::Push));
  EXPECT_TRUE(At("UI/Tap")->activeSelf());
  EXPECT_TRUE(At("Bull/Hud/FightBar")->activeSelf());
  EXPECT_TRUE(fighter->_Hslider->transform().parent()->gameObject().activeSelf());
  const glm::vec3 stopped_at = FighterObject().transform().position();
  engine().RunFrames(30);
  EXPECT_EQ(FighterObject().transform().position(), stopped_at);
}

// A bull that came in from the side of the road stands off the fighter's path.
TEST_F(FightTest, TheFighterFindsABullThatStoppedOffItsSpot) {
  LoadFight();
  for (int i = 0; i < 2000 && !FighterObject().activeInHierarchy(); ++i) StepPhysics();
  ASSERT_TRUE(FighterObject().activeInHierarchy());
  bull->transform().SetPosition(bull->transform().position() + glm::vec3(1.5f, 0.0f, 0.0f));
  RunToContact();
  EXPECT_TRUE(At("UI/Tap")->activeSelf());
}

// The bar shows what is left of the strength the fighter brought, so even a fighter stronger
// than a full bar gives way on screen from the first tap.
TEST_F(FightTest, TheFightersBarIsFullAtContactAndMovesOnTheFirstTap) {
  LoadFight();
  fighter->manpower = 220.0f;
  RunToContact();
  EXPECT_FLOAT_EQ(fighter->_Hslider->fillAmount(), 1.0f);
  GameManager::Inst->Btn("TapTap");
  EXPECT_FLOAT_EQ(fighter->_Hslider->fillAmount(), 215.0f / 220.0f);
}

TEST_F(FightTest, TheDrainFrom100LastsAbout99SecondsThenTheBullLoses) {
  LoadFight();
  RunToContact();
  const double start = engine().time();
  while (!GameManager::overlevel && engine().time() - start < 20) engine().Step();
  ASSERT_TRUE(GameManager::overlevel);
  EXPECT_NEAR(engine().time() - start, 9.9, 0.05);
  EXPECT_LE(bull->_fightingPower, 1.0f);
  EXPECT_GT(bull->_fightingPower, 1.0f - 10 * 0.02f - 1e-4f) << "one step below 1 at most";
  EXPECT_FLOAT_EQ(bull->fighting_bar->fillAmount(), bull->_fightingPower / 100.0f);
  EXPECT_FALSE(FighterObject().GetComponent<CapsuleCollider>()->enabled());
  EXPECT_TRUE(fighter->anim->GetBool(anim::FighterIdle));
  EXPECT_FALSE(fighter->knockedDown()) << "the winner stays on his feet";
  EXPECT_FALSE(bull->anim->GetBool(anim::Fight));
  EXPECT_FALSE(At("Bull/Hud/FightBar")->activeSelf());
  EXPECT_FALSE(At("UI/Tap")->activeSelf());
  EXPECT_FALSE(At("UI/Game")->activeSelf());
  EXPECT_FLOAT_EQ(bull->_speed_forward, 0.0f) << "the level ended";
  const float after = bull->_fightingPower;
  StepPhysics(20);
  EXPECT_EQ(bull->_fightingPower, after) << "the contact has ended";
}

TEST_F(FightTest, AContactThatBreaksOffAndReturnsStartsTheContestAgain) {
  LoadFight();
  RunToContact();
  At("Course/Fight/FightHud/ManBar")->SetActive(false);
  auto* capsule = FighterObject().GetComponent<CapsuleCollider>();
  capsule->SetEnabled(false);
  StepPhysics(2);
  const glm::vec3 at = FighterObject().transform().position();
  capsule->SetEnabled(true);
  StepPhysics(2);
  EXPECT_TRUE(At("Course/Fight/FightHud/ManBar")->activeSelf()) << "start-of-contact steps again";
  EXPECT_EQ(FighterObject().transform().position(), at) << "no new approach";
}

// They meet head on and stop with room between them: his body stays clear of the bull's
// horns and snout, however big the horns have grown.
TEST_F(FightTest, TheFiguresStopApart) {
  LoadFight();
  bull->_bullPower = 140.0f;  // horns at their biggest
  RunToContact();
  StepPhysics(2);
  Bounds horns = At("Bull/Head/Snout")->GetComponent<MeshRenderer>()->bounds();
  SpanRenderers(At("Bull/Head")->transform(), horns);
  const Bounds chest =
      At("Course/Fight/MidPoint/Fighter/Body")->GetComponent<MeshRenderer>()->bounds();
  EXPECT_FALSE(horns.Intersects(chest))
      << "head and horns reach z " << horns.max().z << ", the chest starts at " << chest.min().z;
}

// The beating tap throws him onto his back, away from the bull, where he stays.
TEST_F(FightTest, TheBeatingTapKnocksTheFighterDown) {
  LoadFight();
  bull->_bullPower = 80.0f;
  RunToContact();
  fighter->manpower = 1.0f;
  const glm::vec3 bull_at = bull->transform().position();
  const float apart = glm::length(FighterObject().transform().position() - bull_at);
  const glm::vec3 up(0, 1, 0);
  EXPECT_GT(glm::dot(FighterObject().transform().rotation() * up, up), 0.99f) << "standing";
  GameManager::Inst->Btn("TapTap");
  EXPECT_TRUE(fighter->knockedDown());
  engine().RunFrames(45);  // 0.75 s: the fall takes half of that
  const glm::vec3 lying_up = FighterObject().transform().rotation() * up;
  EXPECT_LT(std::abs(glm::dot(lying_up, up)), 0.05f) << "lying flat";
  const glm::vec3 at = FighterObject().transform().position();
  EXPECT_GT(glm::length(at - bull_at), apart + 0.3f) << "shoved away from the bull";
  EXPECT_GT(glm::dot(lying_up, at - bull_at), 0.0f) << "his head points away from the bull";
  EXPECT_FALSE(fighter->anim->GetBool(anim::Push));
  engine().RunFrames(60);
  EXPECT_EQ(FighterObject().transform().position(), at) << "and stays down";
  EXPECT_TRUE(GameManager::completelevel);
}

}  // namespace
}  // namespace hd::game
