// Engine semantics the game relies on: hook order in a scene load, activation of inactive
// subtrees, deferred removal and its hook order, the wait rule, delayed calls, weak references
// across reloads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace hd {
namespace {

// Shared by all Probe instances in the process, so SetUp empties it before each test. A hook
// appends its own name and the probe's label, which lets a single comparison check both which
// hooks ran and in what order.
std::vector<std::string> g_log;

class Probe : public Behaviour {
 public:
  // Points at the first probe created while the reference reads empty; later probes leave it
  // alone. Being static it outlives a test's engine, so SetUp resets it.
  static inline Ref<Probe> inst;
  std::string label;
  int frames = 0;
  // Raised both by the Ping operation and by each resume of Forever, so a test should use one of
  // the two or compare against a count it has just read.
  int pings = 0;
  std::vector<std::int64_t> resumed_at;
  float wait = 0.08f;
  bool wait_on_start = false;

  // The strings are the contract with the rest of the file: scene JSON sets fields by these names,
  // and Schedule, CancelScheduled and SendCommand find Ping by its string.
  static void Describe(TypeBuilder<Probe>& t) {
    t.Field("label", &Probe::label).Field("wait", &Probe::wait);
    t.Field("wait_on_start", &Probe::wait_on_start);
    t.Operation("Ping", &Probe::Ping);
  }
  // The log lines built here already contain the label from the JSON, so fields must be filled in
  // before this hook runs.
  void OnCreate() override {
    g_log.push_back("create " + label);
    if (!inst) inst = this;
  }
  void OnActivate() override { g_log.push_back("activate " + label); }
  // Starting the waits here rather than in OnCreate ties their beginning to frame 0, from which
  // the expected frame numbers of WaitRuleTest are counted.
  void OnFirstFrame() override {
    g_log.push_back("first " + label);
    if (wait_on_start) StartSequence(ThreeWaits());
  }
  void OnFrame(float) override { ++frames; }
  void OnDeactivate() override { g_log.push_back("deactivate " + label); }
  void OnDestroyed() override { g_log.push_back("destroyed " + label); }
  void Ping() { ++pings; }

  // The next wait is requested only after the previous one has resumed, so rounding up to a whole
  // frame carries over. With 0.08 s, or 4.8 frames, the first ends on frame 5, the second is due
  // at 9.8 and ends on 10, the third is due at 14.8 and ends on 15.
  Sequence ThreeWaits() {
    for (int i = 0; i < 3; ++i) {
      co_await Wait(wait);
      resumed_at.push_back(engine().frameIndex());
    }
  }
  // Has no exit of its own: it stops when the engine drops it along with its object. One ping per
  // resume makes the number of frames it lived countable.
  Sequence Forever() {
    for (;;) {
      co_await NextFrame();
      ++pings;
    }
  }
};

// Builds one scene object carrying a single Probe. Calls nest: the result of one can go into the
// "children" array passed as extra to another.
nlohmann::json Obj(const std::string& name, const std::string& label,
                   nlohmann::json extra = nlohmann::json::object()) {
  nlohmann::json o = {{"name", name}, {"components", {{{"type", "Probe"}, {"label", label}}}}};
  // The merge is shallow: a key in extra replaces the same key whole, so passing "components"
  // would drop the Probe instead of adding to it.
  o.update(extra);
  return o;
}

class EngineTest : public ::testing::Test {
 protected:
  // Registration has to come before any load, since the scenes name the component by the string
  // "Probe".
  void SetUp() override {
    TypeRegistry::Global().Register<Probe>("Probe");
    g_log.clear();
    Probe::inst = nullptr;
  }
  Engine engine;
};

// C is inactive in the scene, so it adds nothing to the log during the load, not even a create
// entry. A and B each finish create and activate before the next object starts.
TEST_F(EngineTest, EveryCreationStepOfALoadRunsBeforeAnyFirstFrameStep) {
  nlohmann::json scene = {
      {"objects",
       {Obj("A", "a", {{"children", {Obj("C", "c", {{"active", false}})}}}), Obj("B", "b")}}};
  engine.LoadSceneFromJson(scene, "test scene");
  EXPECT_EQ(g_log, (std::vector<std::string>{"create a", "activate a", "create b", "activate b"}));
  // Two first-frame entries join the four from the load, which makes six; a and b log one each and
  // c still none.
  engine.Step();
  EXPECT_EQ(g_log.back(), "first b");
  EXPECT_EQ(g_log.size(), 6u);

  // The inactive child is created when it is first switched on; its first-frame step waits
  // for the next frame.
  g_log.clear();
  // The path lookup reaches C although it is inactive.
  engine.FindByPath("A/C")->SetActive(true);
  EXPECT_EQ(g_log, (std::vector<std::string>{"create c", "activate c"}));
  engine.Step();
  EXPECT_EQ(g_log.back(), "first c");
  // C stays switched on itself, yet loses its active state through its parent. Its entry comes
  // after that of A, so the parent's hook runs first.
  engine.FindByPath("A")->SetActive(false);
  EXPECT_EQ(g_log.back(), "deactivate c");
}

TEST_F(EngineTest, RemovalTakesEffectAtTheEndOfTheFrame) {
  engine.LoadSceneFromJson({{"objects", {Obj("A", "a")}}}, "test");
  engine.Step();
  // Both references are taken before the removal so that the test can watch them turn empty, for
  // the object and for its component alike.
  Ref<GameObject> a = engine.FindActiveByName("A");
  Ref<Probe> probe = a->GetComponent<Probe>();
  // This only marks the object. Until the next Step ends, both the reference and the lookup by
  // name still find it.
  engine.Destroy(a.Get());
  EXPECT_TRUE(a) << "still there until the frame ends";
  EXPECT_EQ(engine.FindActiveByName("A"), a.Get());
  engine.Step();
  EXPECT_FALSE(a);
  EXPECT_FALSE(probe);
  EXPECT_EQ(engine.FindActiveByName("A"), nullptr);
  EXPECT_EQ(g_log.back(), "destroyed a");
}

TEST_F(EngineTest, RemovalDeactivatesEveryDoomedTreeThenDestroysEachParentFirst) {
  // A{B{D}, C} and E: marked in the order B, E, A; B goes with A, and the trees go in
  // creation order whatever the marking order.
  engine.LoadSceneFromJson(
      {{"objects",
        {Obj("A", "a",
             {{"children", {Obj("B", "b", {{"children", {Obj("D", "d")}}}), Obj("C", "c")}}}),
         Obj("E", "e")}}},
      "test");
  engine.Step();
  // Drops the create, activate and first-frame entries, leaving the removal hooks alone in the
  // log.
  g_log.clear();
  engine.Destroy(engine.FindByPath("A/B"));
  engine.Destroy(engine.FindByPath("E"));
  engine.Destroy(engine.FindByPath("A"));
  engine.Step();
  // Both passes use the same depth-first order, a, b, d, c, e, and the first destroyed entry comes
  // after the last deactivate entry. B shows up once per pass although it was marked itself and is
  // also covered by A.
  EXPECT_EQ(g_log,
            (std::vector<std::string>{"deactivate a", "deactivate b", "deactivate d",
                                      "deactivate c", "deactivate e", "destroyed a", "destroyed b",
                                      "destroyed d", "destroyed c", "destroyed e"}));
  EXPECT_TRUE(engine.RootObjects().empty());
}

// The limit is inclusive: the object goes in the frame whose time reaches the delay, not in the
// one after it.
TEST_F(EngineTest, DelayedRemovalWaitsForItsTime) {
  engine.LoadSceneFromJson({{"objects", {Obj("A", "a")}}}, "test");
  Ref<GameObject> a = engine.FindByPath("A");
  engine.Destroy(a.Get(), 0.5f);
  engine.RunFrames(30);  // frames 0..29: time 29/60 < 0.5
  EXPECT_TRUE(a);
  engine.Step();  // frame 30, time 0.5
  EXPECT_FALSE(a);
}

struct WaitCase {
  float wait;
  // The frame indices on which the sequence is expected to resume, limited to the 40 frames the
  // test runs.
  std::vector<std::int64_t> frames;
};

class WaitRuleTest : public EngineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitRuleTest, AWaitEndsOnTheFirstFrameAfterItsTimeHasPassed) {
  nlohmann::json o = Obj("A", "a");
  // Patched into the JSON before the load because the probe reads wait in its first-frame step.
  o["components"][0]["wait"] = GetParam().wait;
  o["components"][0]["wait_on_start"] = true;
  engine.LoadSceneFromJson({{"objects", {o}}}, "test");
  // Covers frames 0 to 39. A wait of 0.5 s ends on frame 30 and the next would end on frame 60,
  // which is why that case lists a single entry.
  engine.RunFrames(40);
  EXPECT_EQ(Probe::inst->resumed_at, GetParam().frames);
}

// The sequence starts on frame 0 (time 0); frames last 1/60 s.
INSTANTIATE_TEST_SUITE_P(Waits, WaitRuleTest,
                         ::testing::Values(WaitCase{0.08f, {5, 10, 15}},  // 4.8 frames each
                                           WaitCase{0.1f, {6, 12, 18}},   // exactly 6 frames
                                           WaitCase{0.0f, {1, 2, 3}},     // one frame each
                                           WaitCase{0.5f, {30}}));

TEST_F(EngineTest, SequencesEndWithTheirObject) {
  engine.LoadSceneFromJson({{"objects", {Obj("A", "a")}}}, "test");
  Probe* p = Probe::inst.Get();
  // Started before frame 0 has run, so frames 0, 1 and 2 resume it once each and give the three
  // pings.
  p->StartSequence(p->Forever());
  engine.RunFrames(3);
  EXPECT_EQ(p->pings, 3);
  // The object goes at the end of the first of the next three frames, leaving two frames that run
  // without it. From then on p must not be used, so the last check asks the weak Probe::inst
  // instead.
  engine.Destroy(&p->gameObject());
  engine.RunFrames(3);  // must not resume a sequence of a dead object (ASan would see it)
  EXPECT_FALSE(Probe::inst);
}

TEST_F(EngineTest, DelayedCallsFireOnTimeAndCanBeCancelled) {
  engine.LoadSceneFromJson({{"objects", {Obj("A", "a"), Obj("B", "b")}}}, "test");
  auto* a = engine.FindByPath("A")->GetComponent<Probe>();
  auto* b = engine.FindByPath("B")->GetComponent<Probe>();
  a->Schedule("Ping", 0.5f);
  b->Schedule("Ping", 0.5f);
  EXPECT_TRUE(b->IsScheduled("Ping"));
  // Cancelling concerns this behaviour alone: the call of the same name scheduled on A still
  // fires.
  b->CancelScheduled("Ping");
  EXPECT_FALSE(b->IsScheduled("Ping"));
  // Runs frames 0 to 29, whose times stay below 0.5 s. The call is due on frame 30, which the
  // single Step below runs.
  engine.RunFrames(30);
  EXPECT_EQ(a->pings, 0);
  engine.Step();
  EXPECT_EQ(a->pings, 1);
  EXPECT_EQ(b->pings, 0);
}

TEST_F(EngineTest, SlotsReadEmptyAfterAReloadAndKeptObjectsSurvive) {
  nlohmann::json scene = {{"objects", {Obj("A", "a"), Obj("Keep", "keep")}}};
  engine.LoadSceneFromJson(scene, "test");
  // A comes first in the scene, so its probe ran OnCreate first and claimed inst.
  Ref<Probe> first = Probe::inst;
  ASSERT_EQ(first->label, "a");
  Ref<GameObject> kept = engine.FindByPath("Keep");
  engine.KeepAcrossLoads(*kept);
  kept->GetComponent<Probe>()->StartSequence(kept->GetComponent<Probe>()->Forever());

  engine.Step();
  // Only requests the load. The following Step still runs a normal frame with the old objects
  // before the scene is replaced.
  engine.LoadScene(0);  // at the end of the next frame
  engine.Step();
  EXPECT_FALSE(first);
  // The new probe could claim inst only because the old reference already read empty when its
  // OnCreate ran. The kept probe was created earlier and does not run OnCreate again, so it cannot
  // be the one found here.
  ASSERT_TRUE(Probe::inst);
  EXPECT_NE(Probe::inst.Get(), kept->GetComponent<Probe>());
  EXPECT_TRUE(kept);
  // Taken as a baseline because the sequence already advanced during the steps before and during
  // the reload.
  const int pings = kept->GetComponent<Probe>()->pings;
  engine.Step();
  EXPECT_EQ(kept->GetComponent<Probe>()->pings, pings + 1) << "its sequence goes on";
  // The reload built a second "Keep"; the first one is still the one we hold.
  int keeps = 0;
  for (GameObject* r : engine.RootObjects()) keeps += r->name() == "Keep";
  EXPECT_EQ(keeps, 2);
}

TEST_F(EngineTest, CommandsReachLiveBehavioursByOperationName) {
  engine.LoadSceneFromJson({{"objects", {Obj("A", "a"), Obj("B", "b", {{"active", false}})}}},
                           "test");
  // The result is the number of behaviours reached. B declares the same operation but is inactive
  // and not counted, and an unknown name yields 0 instead of an error.
  EXPECT_EQ(engine.SendCommand("Ping"), 1);
  EXPECT_EQ(engine.SendCommand("NoSuchCommand"), 0);
}

TEST_F(EngineTest, TemplatesAreCopiedWithTheirOwnReferences) {
  engine.assets().AddTemplate("crate", {{"name", "Crate"},
                                        {"children", {{{"name", "Lid"}}}},
                                        {"components", {{{"type", "Probe"}, {"label", "crate"}}}}});
  // An empty scene keeps the log free of other entries, so what follows comes from the two copies.
  engine.LoadSceneFromJson({{"objects", nlohmann::json::array()}}, "empty");
  Template t = engine.assets().GetTemplate("crate");
  GameObject* a = engine.Instantiate(t, {1, 2, 3}, QuatFromEuler({0, 90, 0}));
  GameObject* b = engine.Instantiate(t, {4, 5, 6}, glm::quat(1, 0, 0, 0));
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->transform().position(), glm::vec3(1, 2, 3));
  EXPECT_NE(a->transform().Find("Lid"), nullptr);
  // No Step has run, so create and activate happen inside Instantiate. The first copy is fully
  // activated before the second is created.
  EXPECT_EQ(g_log, (std::vector<std::string>{"create crate", "activate crate", "create crate",
                                             "activate crate"}));
}

}  // namespace
}  // namespace hd
