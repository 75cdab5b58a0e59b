// The animation controller: its parameters, and the procedural pose it gives a character's
// parts, which is what makes "Run" or "Death2" visible. Which names pose what is the
// controller's data; the rig here names the states the way the bull's template does.
#include <gtest/gtest.h>

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/window/presentation.h"

namespace hd {
namespace {

// The bull's names as its template lists them.
nlohmann::json BullController() {
  // Each list stays a JSON array even when it holds one name, because a bare string in its place
  // fails the load.
  return {{"type", "Animator"},      {"runStates", {"Run", "RunAttack"}},
          {"pushStates", {"fight"}}, {"walkTriggers", {"Walk"}},
          {"hitTriggers", {"Hit"}},  {"deathTriggers", {"Death2"}}};
}

class PoseTest : public ::testing::Test {
 protected:
  // The types are registered before the load, which has to find Animator by its type name. A
  // failed ASSERT here also keeps the test body from running, so the tests use anim without
  // checking it.
  void SetUp() override {
    RegisterPresentationTypes();
    auto part = [](const char* n, nlohmann::json pos) {
      return nlohmann::json{{"name", n}, {"position", pos}};
    };
    // The legs hang under Body and mirror each other in x, while Head sits directly under Bull.
    // Paths in the tests depend on this: "Bull/Body/LegFL" but "Bull/Head".
    engine.LoadSceneFromJson(
        {{"objects",
          {{{"name", "Bull"},
            {"position", {0, 1, 0}},
            {"components", {BullController()}},
            {"children",
             {{{"name", "Body"},
               {"children", {part("LegFL", {-0.3, -0.5, 0.5}), part("LegFR", {0.3, -0.5, 0.5})}}},
              part("Head", {0, 0.3, 1})}}}}}},
        "rig");
    anim = engine.FindByPath("Bull")->GetComponent<Animator>();
    ASSERT_NE(anim, nullptr);
  }
  // The path must exist in the rig, since the lookup is dereferenced at once.
  Transform& Part(const char* path) { return engine.FindByPath(path)->transform(); }
  // Steps only the animator, in whole frames of 1/60 s, until the time is covered: 0.02 s takes
  // two steps, 0.5 s about thirty.
  void Advance(float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60.0f) anim->Advance(1.0f / 60.0f);
  }
  // Radians of the rotation that leads from a to b, so equal poses give about 0. Normalizing keeps
  // rounding in the product from handing glm::angle a quaternion that is not of unit length.
  static float Angle(const glm::quat& a, const glm::quat& b) {
    return glm::angle(glm::normalize(glm::inverse(a) * b));
  }
  Engine engine;
  Animator* anim = nullptr;
};

TEST_F(PoseTest, BooleansHoldAndTriggersFireOnce) {
  EXPECT_FALSE(anim->GetBool("Run"));
  anim->SetBool("Run", true);
  EXPECT_TRUE(anim->GetBool("Run"));
  EXPECT_FALSE(anim->GetBool("run"));  // names are exact
  anim->SetBool("Run", false);
  EXPECT_FALSE(anim->GetBool("Run"));

  anim->SetTrigger("Jump");
  EXPECT_TRUE(anim->IsTriggerSet("Jump"));
  // Consuming reports the trigger and clears it, so the second call finds nothing.
  EXPECT_TRUE(anim->ConsumeTrigger("Jump"));
  EXPECT_FALSE(anim->ConsumeTrigger("Jump"));
  anim->SetTrigger("Jump");
  anim->ResetTrigger("Jump");
  EXPECT_FALSE(anim->ConsumeTrigger("Jump"));
  Advance(0.1f);
  anim->SetTrigger("Jump");  // a trigger the pose does not know stays for the game to read
  Advance(0.1f);
  EXPECT_TRUE(anim->IsTriggerSet("Jump"));
}

TEST_F(PoseTest, RunningSwingsTheLegsAgainstEachOther) {
  // Copied before the first step, so it holds the pose the scene gave the leg.
  const glm::quat rest = Part("Bull/Body/LegFL").localRotation();
  Advance(0.5f);
  EXPECT_EQ(anim->gait(), Gait::Idle);
  EXPECT_LT(Angle(rest, Part("Bull/Body/LegFL").localRotation()), 1e-4f);

  anim->SetBool("Run", true);
  // The swing is sampled over a full second because at a single frame the legs may just be passing
  // each other. Legs swinging in step would keep this angle near 0 however far they moved.
  float widest = 0.0f;
  for (int i = 0; i < 60; ++i) {
    anim->Advance(1.0f / 60.0f);
    const glm::quat l = Part("Bull/Body/LegFL").localRotation();
    const glm::quat r = Part("Bull/Body/LegFR").localRotation();
    widest = std::max(widest, Angle(l, r));
  }
  EXPECT_EQ(anim->gait(), Gait::Run);
  EXPECT_GT(widest, 0.5f);  // radians between the two legs at full stride
  // The gait poses the parts only; moving the character's root is left to others.
  EXPECT_EQ(engine.FindByPath("Bull")->transform().position(), glm::vec3(0, 1, 0));
}

TEST_F(PoseTest, GaitFollowsTheParametersTheDataNames) {
  // One controller naming the states of all three characters, and one naming others.
  const nlohmann::json all = {
      {"type", "Animator"},         {"runStates", {"Run", "RunAttack", "run"}},
      {"walkStates", {"walk"}},     {"pushStates", {"fight", "push"}},
      {"walkTriggers", {"Walk"}},   {"hitTriggers", {"Hit"}},
      {"deathTriggers", {"Death2"}}};
  const nlohmann::json other = {{"type", "Animator"},         {"runStates", {"Gallop"}},
                                {"walkStates", {"Amble"}},    {"pushStates", {"Shove"}},
                                {"walkTriggers", {"Wander"}}, {"hitTriggers", {"Ouch"}},
                                {"deathTriggers", {"Fall"}}};
  // Each row sets either a bool or a trigger and leaves the other null. The last field says
  // whether the pose takes the trigger, which it does only for a name in its lists.
  struct Case {
    const nlohmann::json* controller;
    const char* bool_on;
    const char* trigger;
    Gait expected;
    bool trigger_consumed;
  };
  const Case cases[] = {
      {&all, "run", nullptr, Gait::Run, false},
      {&all, "RunAttack", nullptr, Gait::Run, false},
      {&all, "walk", nullptr, Gait::Walk, false},
      {&all, nullptr, "Walk", Gait::Walk, true},
      {&all, "fight", nullptr, Gait::Push, false},
      {&all, "push", nullptr, Gait::Push, false},
      {&all, "Idle", nullptr, Gait::Idle, false},
      {&all, "IdleOnlast", nullptr, Gait::Idle, false},
      {&all, nullptr, "Death2", Gait::Dead, true},
      {&all, "RUN", nullptr, Gait::Idle, false},  // names match exactly
      {&other, "Gallop", nullptr, Gait::Run, false},
      {&other, "Amble", nullptr, Gait::Walk, false},
      {&other, nullptr, "Wander", Gait::Walk, true},
      {&other, "Shove", nullptr, Gait::Push, false},
      {&other, nullptr, "Fall", Gait::Dead, true},
      {&other, "Run", nullptr, Gait::Idle, false},     // the bull's names pose nothing here
      {&other, nullptr, "Death2", Gait::Idle, false},  // and stay set for the game
  };
  for (const auto& c : cases) {
    const std::string label =
        (c.bool_on ? c.bool_on : c.trigger) + std::string(" on ") + c.controller->dump();
    // A fresh engine for each case, because death and a triggered walk outlast the step that
    // started them and would leak into the next row.
    Engine e;
    e.LoadSceneFromJson({{"objects", {{{"name", "Rig"}, {"components", {*c.controller}}}}}},
                        "rig.json");
    auto* a = e.FindByPath("Rig")->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    if (c.bool_on) a->SetBool(c.bool_on, true);
    if (c.trigger) a->SetTrigger(c.trigger);
    a->Advance(0.02f);
    EXPECT_EQ(a->gait(), c.expected) << label;
    if (c.trigger) {
      EXPECT_EQ(a->IsTriggerSet(c.trigger), !c.trigger_consumed) << label;
    }
  }
}

// Added in code rather than loaded, the controller has empty lists, so the names that would run or
// kill the bull match nothing.
TEST_F(PoseTest, AControllerWithNoNamesStandsIdle) {
  Engine e;
  GameObject* o = e.CreateObject("Rig");
  auto* a = o->AddComponent<Animator>();
  a->SetBool("Run", true);
  a->SetTrigger("Death2");
  a->Advance(0.02f);
  EXPECT_EQ(a->gait(), Gait::Idle);
  EXPECT_TRUE(a->IsTriggerSet("Death2"));
}

TEST_F(PoseTest, ControllerNamesThatAreNotListsFailTheLoadWithTheirPath) {
  Engine e;
  const nlohmann::json bad = {{"type", "Animator"}, {"runStates", "Run"}};
  try {
    e.LoadSceneFromJson({{"objects", {{{"name", "Rig"}, {"components", {bad}}}}}}, "rig.json");
    FAIL() << "loaded";
  } catch (const SceneError& err) {
    // The message joins the scene name given to the load with the JSON path of the bad value, so
    // the indices count from 0: first object, first component.
    EXPECT_NE(std::string(err.what()).find("rig.json: /objects/0/components/0/runStates"),
              std::string::npos)
        << err.what();
  }
}

// The trigger itself is used up at once, but the walk it starts goes on. IdleOnlast is in none of
// the bull's lists, yet switching it on is enough to end the walk.
TEST_F(PoseTest, ATriggeredWalkLastsUntilAnotherStateIsSwitchedOn) {
  anim->SetTrigger("Walk");
  Advance(1.0f);
  EXPECT_EQ(anim->gait(), Gait::Walk);
  anim->SetBool("IdleOnlast", true);
  anim->Advance(0.02f);
  EXPECT_EQ(anim->gait(), Gait::Idle);
}

TEST_F(PoseTest, DeathFallsOverAndStaysDown) {
  anim->SetBool("Run", true);
  Advance(0.3f);
  anim->SetTrigger("Death2");
  anim->SetBool("Run", false);
  Advance(1.0f);
  EXPECT_EQ(anim->gait(), Gait::Dead);
  // Upright, this vector is (0, 1, 0); after a quarter turn onto the side it is (1, 0, 0) or (-1,
  // 0, 0), and abs accepts either. The tolerance of 0.05 allows about 18 degrees short of flat.
  const glm::vec3 up = Part("Bull/Body").localRotation() * glm::vec3(0, 1, 0);
  EXPECT_NEAR(std::abs(up.x), 1.0f, 0.05f);  // lying on its side
  anim->SetBool("Run", true);                // nothing revives it
  Advance(0.5f);
  EXPECT_EQ(anim->gait(), Gait::Dead);
}

TEST_F(PoseTest, AHitFlinchesBriefly) {
  anim->SetTrigger("Hit");
  anim->Advance(0.1f);
  EXPECT_GT(anim->hitTime(), 0.0f);
  const glm::quat flinch = Part("Bull/Head").localRotation();
  // glm takes w first, so this is the identity, which is the head's rest pose as the rig gives it
  // no rotation.
  EXPECT_GT(Angle(glm::quat(1, 0, 0, 0), flinch), 0.1f);
  Advance(0.5f);
  // Compared exactly: the timer has to end on 0, not on a small remainder or below it.
  EXPECT_EQ(anim->hitTime(), 0.0f);
}

TEST_F(PoseTest, ASwitchedOffControllerFreezesThePose) {
  anim->SetBool("Run", true);
  Advance(0.2f);
  const glm::quat frozen = Part("Bull/Body/LegFL").localRotation();
  // The helper calls the animator directly, so the animator itself has to honour the switch; an
  // engine that skips disabled components would not be enough. Exact equality below means not even
  // a slight drift passes.
  anim->SetEnabled(false);
  Advance(0.3f);
  EXPECT_EQ(Part("Bull/Body/LegFL").localRotation(), frozen);
}

}  // namespace
}  // namespace hd
