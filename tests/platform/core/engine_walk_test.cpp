// The engine's per-step walks visit only switched-on behaviours, in creation order, while
// hooks switch others on and off mid-walk; removals keep the object list in creation order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace hd {
namespace {

// Names of the objects whose physics step ran, in call order. SetUp and OneStep clear it.
std::vector<std::string> g_steps;

// Logs each physics step; on its first step it may switch another object off or on.
class Switcher : public Behaviour {
 public:
  // May stay empty, in which case the behaviour only logs. Tests set it after the first frame so
  // that no switching happens before the step they measure.
  Ref<GameObject> target;
  bool turn_on = false;
  // Limits the switching to one step. A test sets it back to false to arm the behaviour again.
  bool done = false;
  // Nothing is read from JSON; tests set the members directly through the pointer that Make
  // returns.
  static void Describe(TypeBuilder<Switcher>&) {}
  // Logs before switching, so its own entry precedes whatever the switch causes later in the same
  // walk.
  void OnPhysicsStep(float) override {
    g_steps.push_back(gameObject().name());
    if (target && !done) {
      target->SetActive(turn_on);
      done = true;
    }
  }
};

class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TypeRegistry::Global().Register<Switcher>("Switcher");
    g_steps.clear();
  }
  // Creation order is simply the order of the calls to Make, and the tests read their expected
  // order from that.
  Switcher* Make(const std::string& name) {
    GameObject* o = engine.CreateObject(name);
    return o->AddComponent<Switcher>();
  }
  // Frames up to and including the next one that runs a physics step (frames of 1/60 s,
  // steps of 1/50 s: never two in one frame).
  std::vector<std::string> OneStep() {
    // Counts the whole 0.02 s periods in a time. The small addend keeps a time that should be an
    // exact multiple from falling just below it: 0.1 s has to give 5, not 4.
    const auto steps_by = [](double t) { return static_cast<long>((t + 1e-6) / 0.02); };
    const long before = steps_by(engine.time());
    g_steps.clear();
    // Some frames contain no physics step. From 0.1 s (5 periods) the next frame, at 0.1167 s,
    // still counts 5 and the loop goes on; at 0.1333 s it counts 6 and ends. Frames without a step
    // add nothing to the log.
    do {
      engine.Step();
    } while (steps_by(engine.time()) == before);
    return g_steps;
  }
  Engine engine;
};

using Names = std::vector<std::string>;

TEST_F(WalkTest, AHookSwitchingALaterBehaviourOffOrBackOnTakesEffectInTheSameStep) {
  Switcher* a = Make("A");
  Make("B");
  Make("C");
  engine.Step();  // first-frame steps
  a->target = engine.FindByPath("C");
  // A's hook runs while C is still ahead in the walk, so C is dropped from a step that began with
  // it active. In the second call A no longer switches anything and C simply stays off.
  EXPECT_EQ(OneStep(), (Names{"A", "B"})) << "C switched off before its turn";
  EXPECT_EQ(OneStep(), (Names{"A", "B"}));

  // Arms A again with the opposite action; without this reset its hook would only log.
  a->done = false;
  a->turn_on = true;
  EXPECT_EQ(OneStep(), (Names{"A", "B", "C"})) << "back on before its turn: called";
}

TEST_F(WalkTest, AHookSwitchingAnEarlierBehaviourBackOnWaitsForTheNextStep) {
  Make("A");
  Switcher* b = Make("B");
  engine.Step();
  engine.FindByPath("A")->SetActive(false);
  b->target = engine.FindByPath("A");
  b->turn_on = true;
  // When B switches A on, the walk has already passed A's place and does not go back. The next
  // step starts over and finds A first.
  EXPECT_EQ(OneStep(), (Names{"B"}));
  EXPECT_EQ(OneStep(), (Names{"A", "B"})) << "creation order again";
}

TEST_F(WalkTest, ToggledBehavioursKeepCreationOrderAndDisabledOnesAreSkipped) {
  Switcher* a = Make("A");
  Make("B");
  Switcher* c = Make("C");
  engine.Step();
  // A and B come back on in the order B, A, the reverse of their creation. The expected A, B, C
  // shows that switching on restores the old place instead of appending.
  engine.FindByPath("A")->SetActive(false);
  engine.FindByPath("B")->SetActive(false);
  engine.FindByPath("B")->SetActive(true);
  engine.FindByPath("A")->SetActive(true);
  EXPECT_EQ(OneStep(), (Names{"A", "B", "C"}));
  // Disables the component while its object stays active, and the walk must skip it just the same.
  // The swap of A and C below repeats the order check for this switch.
  c->SetEnabled(false);
  EXPECT_EQ(OneStep(), (Names{"A", "B"}));
  a->SetEnabled(false);
  c->SetEnabled(true);
  EXPECT_EQ(OneStep(), (Names{"B", "C"}));
}

TEST_F(WalkTest, ABehaviourUnderAnInactiveParentStepsOnlyOnceItsSubtreeIsSwitchedOn) {
  GameObject* parent = engine.CreateObject("Parent");
  parent->SetActive(false);
  // The child itself is switched on; only its parent keeps it out of the walk.
  GameObject* child = engine.CreateObject("Child", &parent->transform());
  child->AddComponent<Switcher>();
  engine.Step();
  EXPECT_EQ(OneStep(), Names{});
  parent->SetActive(true);
  engine.Step();  // its first-frame step
  EXPECT_EQ(OneStep(), Names{"Child"});
  // Detached first, so the parent is switched off without the child below it. In the other order
  // the child would go inactive with its parent for a while.
  child->transform().SetParent(nullptr);
  parent->SetActive(false);
  EXPECT_EQ(OneStep(), Names{"Child"}) << "no longer under the switched-off parent";
}

struct RemovalCase {
  // Serves as failure text and, rewritten, as the test's name, so it must be unique among the
  // cases.
  const char* what;
  std::vector<int> doomed;  // indices of the 40 objects
};

class RemovalTest : public WalkTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovalTest, TheRestKeepTheirOrderAndKeepStepping) {
  std::vector<GameObject*> all;
  for (int i = 0; i < 40; ++i) {
    Make("O" + std::to_string(i));
    // These pointers are used up to the marking below and no longer once the removing Step has
    // run.
    all.push_back(engine.FindByPath("O" + std::to_string(i)));
  }
  // One child under O5, which goes with its parent.
  engine.CreateObject("Kid", &all[5]->transform())->AddComponent<Switcher>();
  engine.Step();
  std::vector<bool> dies(40, false);
  // One case lists 7 twice: marking an object that is already marked must have no further effect.
  for (int i : GetParam().doomed) {
    engine.Destroy(all[i]);
    dies[i] = true;
  }
  engine.Step();  // removed at the end of this frame

  Names want_objects, want_steps;
  for (int i = 0; i < 40; ++i) {
    if (dies[i]) continue;
    want_objects.push_back("O" + std::to_string(i));
    want_steps.push_back("O" + std::to_string(i));
  }
  // Kid was created after O39, so it comes last in both lists although it hangs under O5: the
  // order is that of creation, not of the tree. It is missing when O5 goes.
  if (!dies[5]) want_objects.push_back("Kid"), want_steps.push_back("Kid");
  Names got;
  for (const auto& o : engine.objects()) got.push_back(o->name());
  EXPECT_EQ(got, want_objects) << GetParam().what;
  EXPECT_EQ(OneStep(), want_steps) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Removals, RemovalTest,
    ::testing::Values(RemovalCase{"none", {}}, RemovalCase{"the last", {39}},
                      RemovalCase{"the first", {0}}, RemovalCase{"a parent", {5}},
                      RemovalCase{"a few apart", {3, 17, 38}},
                      RemovalCase{"twice the same", {7, 7}},
                      RemovalCase{"most of them", {0,  1,  2,  4,  5,  6,  8,  9,  10, 11, 12, 13,
                                                   14, 15, 16, 18, 20, 22, 24, 26, 28, 30, 39}}),
    [](const auto& info) {
      std::string n = info.param.what;
      // Test names in GoogleTest may hold letters, digits and underscores, so "the last" becomes
      // "the_last". The cast matters because isalnum is undefined for negative char values.
      for (char& c : n) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return n;
    });

}  // namespace
}  // namespace hd
