// The scheduler on a clock driven by hand: when delayed calls and removals fall due, what is
// refused, and what is dropped once its owner has gone. (Sequences and the wait rule are shown
// through the engine in the core tests.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/time/scheduler.h"

namespace hd {
namespace {

struct Pinger : Behaviour {
  std::vector<std::string> heard;
  static void Describe(TypeBuilder<Pinger>& t) {
    t.Operation("Ping", &Pinger::Ping).Operation("Pong", &Pinger::Pong);
  }
  void Ping() { heard.push_back("ping"); }
  void Pong() { heard.push_back("pong"); }
};

class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TypeRegistry::Global().Register<Pinger>("Pinger");
    pinger = engine.CreateObject("P")->AddComponent<Pinger>();
  }
  // Starts frame f at time f/60 and runs what is due.
  void Frame(std::int64_t f) {
    clock.frame = f;
    clock.time = static_cast<double>(f) / 60.0;
    scheduler.RunDue();
  }
  Engine engine;  // owns the objects; its own scheduler is not used here
  FrameTime clock;
  Scheduler scheduler{clock};
  Pinger* pinger = nullptr;
};

TEST_F(SchedulerTest, CallsFallDueByTimeAndAZeroDelayOneRunsInTheFrameItWasAskedIn) {
  Frame(0);
  scheduler.Schedule(*pinger, "Ping", 0.1f);  // due once 0.1 s has passed: frame 6
  scheduler.Schedule(*pinger, "Pong", 0.0f);
  scheduler.RunDue();  // later in frame 0, as the engine's pass after the behaviours
  EXPECT_EQ(pinger->heard, (std::vector<std::string>{"pong"}));
  for (std::int64_t f = 1; f < 6; ++f) Frame(f);
  EXPECT_EQ(pinger->heard.size(), 1u);
  Frame(6);
  EXPECT_EQ(pinger->heard, (std::vector<std::string>{"pong", "ping"}));
  EXPECT_FALSE(scheduler.IsScheduled(*pinger, "Ping"));
}

TEST_F(SchedulerTest, CancellingOneOperationLeavesTheOthersAndUnknownOnesAreRefused) {
  Frame(0);
  scheduler.Schedule(*pinger, "Ping", 0.05f);
  scheduler.Schedule(*pinger, "Ping", 0.05f);
  scheduler.Schedule(*pinger, "Pong", 0.05f);
  scheduler.Schedule(*pinger, "Missing", 0.05f);
  EXPECT_FALSE(scheduler.IsScheduled(*pinger, "Missing"));
  scheduler.CancelScheduled(*pinger, "Ping");  // every pending call of it
  EXPECT_FALSE(scheduler.IsScheduled(*pinger, "Ping"));
  EXPECT_TRUE(scheduler.IsScheduled(*pinger, "Pong"));
  Frame(3);
  EXPECT_EQ(pinger->heard, (std::vector<std::string>{"pong"}));
}

TEST_F(SchedulerTest, WorkOfAGoneOwnerIsDroppedAndDueRemovalsComeInTheOrderAsked) {
  GameObject* a = engine.CreateObject("A");
  GameObject* b = engine.CreateObject("B");
  GameObject* c = engine.CreateObject("C");
  Frame(0);
  scheduler.DestroyLater(*c, 0.05f);
  scheduler.DestroyLater(*a, 0.05f);
  scheduler.DestroyLater(*b, 1.0f);
  scheduler.Schedule(*pinger, "Ping", 0.05f);
  Ref<Pinger> gone = pinger;
  engine.Destroy(&pinger->gameObject());
  engine.Step();  // the engine's frame 0 removes the pinger
  ASSERT_FALSE(gone);
  Frame(3);  // the call is dropped (made on the dead pinger, the sanitizer build would see it)
  EXPECT_EQ(scheduler.TakeDueRemovals(), (std::vector<GameObject*>{c, a}));
  EXPECT_TRUE(scheduler.TakeDueRemovals().empty());
  engine.Destroy(b);
  engine.Step();
  Frame(120);
  EXPECT_TRUE(scheduler.TakeDueRemovals().empty());  // b went before its time came
}

}  // namespace
}  // namespace hd
