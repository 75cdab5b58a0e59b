// Behaviours record which step and event hooks their types declare; the engine's walks call
// only those, and an object's summary of its behaviours' hooks follows its components.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace hd {
namespace {

std::vector<std::string> g_calls;

class Plain : public Behaviour {};
class Stepper : public Behaviour {
 public:
  void OnPhysicsStep(float) override { g_calls.push_back("step " + gameObject().name()); }
};
// Declares nothing itself: the hook comes from the class between it and Behaviour.
class FromBase : public Stepper {};
class Framer : public Behaviour {
 public:
  void OnFrame(float) override { g_calls.push_back("frame " + gameObject().name()); }
};
class Toucher : public Behaviour {
 public:
  void OnContactStart(const Contact&) override {}
  void OnContactStay(const Contact&) override {}
};
class Entered : public Behaviour {
 public:
  void OnTriggerEntry(Collider&) override {}
};

struct HookCase {
  const char* type;
  std::uint8_t expected;
};

class DeclaredHooks : public ::testing::TestWithParam<HookCase> {};

template <class T>
std::uint8_t ThroughBoth(Engine& engine, const char* name) {
  const std::uint8_t added = engine.CreateObject("O")->AddComponent<T>()->hooks();
  auto built = TypeRegistry::Global().Register<T>(name).create();
  EXPECT_EQ(static_cast<Behaviour*>(built.get())->hooks(), added) << name;
  return added;
}

TEST_P(DeclaredHooks, TheTypeSaysWhichHooksItDeclaresWhicheverWayItIsBuilt) {
  Engine engine;
  const std::string type = GetParam().type;
  std::uint8_t got = 0;
  if (type == "Plain") got = ThroughBoth<Plain>(engine, "HookPlain");
  if (type == "Stepper") got = ThroughBoth<Stepper>(engine, "HookStepper");
  if (type == "FromBase") got = ThroughBoth<FromBase>(engine, "HookFromBase");
  if (type == "Framer") got = ThroughBoth<Framer>(engine, "HookFramer");
  if (type == "Toucher") got = ThroughBoth<Toucher>(engine, "HookToucher");
  if (type == "Entered") got = ThroughBoth<Entered>(engine, "HookEntered");
  EXPECT_EQ(got, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Types, DeclaredHooks,
    ::testing::Values(HookCase{"Plain", 0}, HookCase{"Stepper", kHookPhysicsStep},
                      HookCase{"FromBase", kHookPhysicsStep}, HookCase{"Framer", kHookFrame},
                      HookCase{"Toucher", kHookContactStart | kHookContactStay},
                      HookCase{"Entered", kHookTriggerEntry}),
    [](const auto& info) { return std::string(info.param.type); });

TEST(BehaviourHooks, ABehaviourBuiltWithoutItsTypeKnownGetsEveryHook) {
  Engine engine;
  GameObject* o = engine.CreateObject("Opaque");
  Component* c = o->AddComponent(std::unique_ptr<Component>(std::make_unique<Stepper>()));
  EXPECT_EQ(static_cast<Behaviour*>(c)->hooks(), kHookAll);
  g_calls.clear();
  engine.RunFrames(3);
  EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "step Opaque"), g_calls.end());
}

TEST(BehaviourHooks, StepAndFrameWalksEachCallTheirOwnInCreationOrder) {
  Engine engine;
  GameObject* a = engine.CreateObject("A");
  a->AddComponent<Framer>();
  engine.CreateObject("B")->AddComponent<FromBase>();
  engine.CreateObject("C")->AddComponent<Plain>();
  GameObject* d = engine.CreateObject("D");
  d->AddComponent<Stepper>();
  d->AddComponent<Framer>();
  engine.RunFrames(1);
  // Frames of 1/60 s and steps of 1/50 s: of the next two frames only the second has a step.
  g_calls.clear();
  engine.RunFrames(2);
  const std::vector<std::string> two_frames{"frame A", "frame D", "step B",
                                            "step D",  "frame A", "frame D"};
  EXPECT_EQ(g_calls, two_frames);
  // Switched off and back on, a behaviour rejoins its walks in its place.
  a->SetActive(false);
  d->SetActive(false);
  d->SetActive(true);
  a->SetActive(true);
  g_calls.clear();
  engine.RunFrames(3);  // each of these frames has one step
  std::vector<std::string> three;
  for (int i = 0; i < 3; ++i) three.insert(three.end(), two_frames.begin() + 2, two_frames.end());
  EXPECT_EQ(g_calls, three);
}

TEST(BehaviourHooks, AnObjectsSummaryFollowsItsComponentsAsTheyComeAndGo) {
  Engine engine;
  GameObject* o = engine.CreateObject("O");
  EXPECT_EQ(o->behaviourHooks(), 0);
  o->AddComponent<Plain>();
  EXPECT_EQ(o->behaviourHooks(), 0);
  Toucher* t = o->AddComponent<Toucher>();
  EXPECT_EQ(o->behaviourHooks(), kHookContactStart | kHookContactStay);
  o->AddComponent<Entered>();
  EXPECT_EQ(o->behaviourHooks(), kHookContactStart | kHookContactStay | kHookTriggerEntry);
  t->SetEnabled(false);  // switched off still counts: delivery checks the switch
  EXPECT_EQ(o->behaviourHooks(), kHookContactStart | kHookContactStay | kHookTriggerEntry);
  engine.Destroy(t);
  engine.Step();
  EXPECT_EQ(o->behaviourHooks(), kHookTriggerEntry);
}

}  // namespace
}  // namespace hd
