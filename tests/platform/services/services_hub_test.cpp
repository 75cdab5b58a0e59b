// The service hub inside a headless engine: behaviours find it, adverts load on engine time,
// and nothing outside the process is started.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/services/analytics_store.h"
#include "platform/services/service_hub.h"
#include "tests/platform/profile/profile_test_util.h"

namespace hd {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Reports a level start on its first frame and asks for the advert every frame, the way the
// game does; it copes with a missing hub.
class ServiceProbe : public Behaviour {
 public:
  // The engine creates the probe from scene data, so tests have no pointer to it; OnCreate
  // publishes it here instead. Being a Ref, it tests false once the probe has been destroyed.
  static inline Ref<ServiceProbe> inst;
  bool missing_hub = false;
  // Stays -1 until the advert is shown, then holds the frame index of that moment.
  std::int64_t shown_at = -1;

  static void Describe(TypeBuilder<ServiceProbe>&) {}
  void OnCreate() override { inst = this; }
  void OnFirstFrame() override {
    // The hub is found by its type among the engine's systems, so a test must call AddSystem
    // before the first frame runs. Without that the result is null.
    ServiceHub* hub = engine().FindSystem<ServiceHub>();
    if (!hub) {
      missing_hub = true;
      // Leaving here also skips StartSequence, so a probe without a hub never starts polling for
      // the advert.
      return;
    }
    hub->analytics().Initialize();
    hub->analytics().RecordProgression(ProgressionStatus::kStart, "World0", "Level1");
    // The advert's load time counts from this call, which runs in the probe's first frame. That is
    // why the expected frames below are simply seconds times 60.
    hub->ads().Initialize(hub->settings().ad_game_id, false);
    StartSequence(ShowWhenReady());
  }
  Sequence ShowWhenReady() {
    for (;;) {
      // The hub is looked up again on each pass rather than kept across the co_await, so the
      // sequence holds no pointer from one frame to the next.
      ServiceHub* hub = engine().FindSystem<ServiceHub>();
      if (hub && hub->ads().IsReady(kInterstitialPlacement)) {
        hub->ads().Show(kInterstitialPlacement);
        shown_at = engine().frameIndex();
        // Ending the sequence after one Show is what lets the tests expect exactly one advert,
        // however many frames follow.
        co_return;
      }
      // Gives control back to the engine until the next frame. Without it the loop would spin
      // inside one frame and the load time would never pass.
      co_await NextFrame();
    }
  }
};

// One object with one component. The type string must match the name SetUp registers.
const nlohmann::json kScene = {
    {"objects", {{{"name", "Manager"}, {"components", {{{"type", "ServiceProbe"}}}}}}}};

Settings TestSettings() {
  // The values fill the first two fields in order: the store page address, then the advert game
  // id.
  return {"https://example.com/horndash", "horndash-test"};
}

class ServiceHubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scene names the probe by string, so the type has to be registered before any test loads
    // kScene.
    TypeRegistry::Global().Register<ServiceProbe>("ServiceProbe");
    // The pointer is static and shared between tests; clearing it keeps a probe from an earlier
    // test from satisfying ASSERT_TRUE.
    ServiceProbe::inst = nullptr;
  }
  // The engine outlives a hub declared in a test body and is given only the hub's address, so
  // tests that add a hub remove it again at their end.
  Engine engine;
};

TEST_F(ServiceHubTest, BehavioursWithoutAHubSkipTheCalls) {
  engine.LoadSceneFromJson(kScene, "test scene");
  engine.RunFrames(3);
  ASSERT_TRUE(ServiceProbe::inst);
  EXPECT_TRUE(ServiceProbe::inst->missing_hub);
}

TEST_F(ServiceHubTest, TheAdvertIsShownOnTheFrameItsLoadTimeHasPassed) {
  ServiceHub hub(engine, TestSettings(), nullptr, {.ad_load_seconds = 0.5});
  engine.AddSystem(&hub);
  engine.LoadSceneFromJson(kScene, "test scene");
  // Runs well past frame 30, so the count of one show below also proves the advert is not
  // repeated.
  engine.RunFrames(200);
  ASSERT_TRUE(ServiceProbe::inst);
  // Initialised on frame 0 (time 0); frame 30 is the first at 0.5 s.
  EXPECT_EQ(ServiceProbe::inst->shown_at, 30);
  ASSERT_NE(hub.house_ads(), nullptr);
  EXPECT_EQ(hub.house_ads()->shows(), 1);
  EXPECT_EQ(hub.house_ads()->game_id(), "horndash-test");
  EXPECT_EQ(hub.headless_presenter().opened(), 1);
  EXPECT_EQ(hub.headless_presenter().last().title, "Horn Dash");
  engine.RemoveSystem(&hub);
}

TEST_F(ServiceHubTest, HeadlessRunsAreRepeatable) {
  std::vector<std::int64_t> shown;
  for (int run = 0; run < 2; ++run) {
    // Each run gets a new engine, so its clock starts from zero again and the two frame numbers
    // can be compared.
    Engine e;
    ServiceHub hub(e, TestSettings());
    e.AddSystem(&hub);
    e.LoadSceneFromJson(kScene, "test scene");
    e.RunFrames(300);
    // -2 means no probe was created, which keeps that case apart from -1, a probe that never
    // showed the advert. The value is read while this run's engine still exists.
    shown.push_back(ServiceProbe::inst ? ServiceProbe::inst->shown_at : -2);
    e.RemoveSystem(&hub);
  }
  // No options are passed to this hub, so the default load time applies: 2 s * 60 = frame 120,
  // within the 300 frames run.
  EXPECT_EQ(shown[0], 120) << "2 s default load at 60 frames a second";
  EXPECT_EQ(shown[0], shown[1]);
}

TEST_F(ServiceHubTest, EventsGoToTheFileTheAppChose) {
  test::TempDir dir;
  const fs::path path = AnalyticsPathFor(dir / "profile.db");
  {
    // A failed open gives a null store and puts the reason in error, which the assertion prints.
    auto opened = AnalyticsStore::Open(path);
    ASSERT_NE(opened.store, nullptr) << opened.error;
    // Ownership of the store moves into the hub. The enclosing braces end the hub's life, and the
    // store's with it, before the file is read back below.
    ServiceHub hub(engine, TestSettings(), std::move(opened.store));
    engine.AddSystem(&hub);
    engine.LoadSceneFromJson(kScene, "test scene");
    engine.RunFrames(2);
    engine.RemoveSystem(&hub);
  }
  const AnalyticsDump dump = DumpAnalyticsJsonLines(path);
  ASSERT_EQ(dump.error, "");
  EXPECT_THAT(dump.text, HasSubstr(R"("status":"start","names":["World0","Level1"])"));
  EXPECT_FALSE(fs::exists(dir / "profile.db")) << "the profile file is not the hub's to touch";
}

TEST_F(ServiceHubTest, WithoutAFileEventsAreKeptInMemory) {
  ServiceHub hub(engine, TestSettings());
  engine.AddSystem(&hub);
  engine.LoadSceneFromJson(kScene, "test scene");
  engine.RunFrames(2);
  // analytics() returns the service interface, so the cast both reaches the store's counters and
  // proves which implementation the hub chose by default.
  auto* store = dynamic_cast<AnalyticsStore*>(&hub.analytics());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->initializations(), 1);
  // This has to be an ASSERT, because the next line indexes the first event.
  ASSERT_EQ(store->Events().size(), 1u);
  EXPECT_EQ(store->Events()[0].second_name, "Level1");
  engine.RemoveSystem(&hub);
}

TEST_F(ServiceHubTest, HeadlessHapticsCountAndTheStorePageLaunchesNothing) {
  // The hub is not added to the engine here; haptics and the store page work when called on it
  // directly.
  ServiceHub hub(engine, TestSettings());
  test::LogCapture log;
  hub.haptics().Play({});
  hub.haptics().Play({});
  ASSERT_NE(hub.controller_haptics(), nullptr);
  // Requests are counted even when nothing rumbles, so the two Play calls give 2 requests and 0
  // rumbles.
  EXPECT_EQ(hub.controller_haptics()->requests(), 2);
  EXPECT_EQ(hub.controller_haptics()->rumbles(), 0);
  // In a headless engine Open still reports success and lists the address; the log line checked
  // below is the only other trace.
  EXPECT_TRUE(hub.store_page().Open(hub.settings().store_page_url));
  EXPECT_THAT(hub.store_page().opened(), ElementsAre("https://example.com/horndash"));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_THAT(log.lines()[0].text, HasSubstr("not opening \"https://example.com/horndash\""));
}

// The backend's opener and rumbler are what a windowed engine's hub uses; a headless one
// keeps its quiet defaults even when given them.
TEST(ServiceHubBackends, AWindowedHubUsesTheBackendsAndAHeadlessOneDoesNot) {
  class CountingRumbler : public ControllerRumbler {
   public:
    // Ignores the controller and the pulse, and returns the running count, so the first call
    // returns 1.
    int Rumble(int, const RumblePulse&) override { return ++calls; }
    int calls = 0;
  };
  for (const bool headless : {false, true}) {
    SCOPED_TRACE(headless ? "headless" : "windowed");
    Engine engine{EngineOptions{.headless = headless}};
    // This list and the rumbler are declared before the hub because the hub's options refer to
    // both; they are then destroyed after it.
    std::vector<std::string> handed;
    CountingRumbler rumbler;
    ServiceHub hub(engine, TestSettings(), nullptr,
                   {.url_opener =
                        [&](const std::string& url) {
                          handed.push_back(url);
                          // An empty string tells the store page that the opener succeeded; any
                          // other text would be the reason for a failure.
                          return std::string();
                        },
                    .rumbler = &rumbler});
    test::LogCapture log;
    EXPECT_TRUE(hub.store_page().Open(hub.settings().store_page_url));
    hub.haptics().Play({});
    EXPECT_EQ(handed.size(), headless ? 0u : 1u);
    EXPECT_EQ(rumbler.calls, headless ? 0 : 1);
    EXPECT_EQ(hub.controller_haptics()->rumbles(), headless ? 0 : 1);
    // The headless pass logs its one "not opening" line, while a successful open in a window logs
    // nothing.
    EXPECT_EQ(log.lines().size(), headless ? 1u : 0u);
  }
}

// A screen that stays open, like the window's, until the test closes it.
class HeldScreen : public AdPresenter {
 public:
  void Open(const HouseAd&) override { open = true; }
  bool IsOpen() const override { return open; }
  void Close() override { open = false; }
  bool open = false;
};

TEST_F(ServiceHubTest, AWindowScreenKeepsTheAdvertUpUntilItCloses) {
  HeldScreen screen;
  ServiceHub hub(engine, TestSettings(), nullptr, {.ad_load_seconds = 0.0});
  // The hub is given a plain pointer, so the screen is declared first and outlives it.
  hub.SetAdPresenter(&screen);
  engine.AddSystem(&hub);
  // No scene is loaded in this test, so there is no probe to initialise the adverts.
  hub.ads().Initialize("horndash-test", false);
  // Even with a load time of 0 s, the test runs a frame before it expects the advert to be ready.
  engine.RunFrames(1);
  ASSERT_TRUE(hub.ads().IsReady(kInterstitialPlacement));
  hub.ads().Show(kInterstitialPlacement);
  engine.RunFrames(10);
  EXPECT_TRUE(screen.open);
  // With no load time to wait for, the open screen is what keeps the next advert from being ready.
  EXPECT_FALSE(hub.ads().IsReady(kInterstitialPlacement));
  screen.Close();
  // The hub gets a frame after the screen closes before the next advert is expected.
  engine.RunFrames(1);
  EXPECT_TRUE(hub.ads().IsReady(kInterstitialPlacement));
  hub.SetAdPresenter(nullptr);  // back to the headless screen
  hub.ads().Show(kInterstitialPlacement);
  // The first advert went to the held screen, so the headless one has seen just the second.
  EXPECT_EQ(hub.headless_presenter().opened(), 1);
  engine.RemoveSystem(&hub);
}

TEST_F(ServiceHubTest, ServicesCanBeSwappedForObservers) {
  class CountingAds : public AdService {
   public:
    void Initialize(std::string_view, bool) override {}
    // Always ready, so the probe shows the advert the first time it asks, with no load time
    // involved.
    bool IsReady(std::string_view) const override { return true; }
    void Show(std::string_view placement) override { shown.emplace_back(placement); }
    std::vector<std::string> shown;
  };
  ServiceHub hub(engine, TestSettings());
  auto ads = std::make_unique<CountingAds>();
  // The raw pointer is taken before the move, since the unique_ptr is empty afterwards. It stays
  // usable while the hub owns the object.
  CountingAds* watch = ads.get();
  hub.SetAds(std::move(ads));
  // The built-in advert service is no longer in use once another is set, so its accessor returns
  // null.
  EXPECT_EQ(hub.house_ads(), nullptr);
  engine.AddSystem(&hub);
  engine.LoadSceneFromJson(kScene, "test scene");
  engine.RunFrames(2);
  // This is the text of kInterstitialPlacement, and it appears once although two frames were run.
  EXPECT_THAT(watch->shown, ElementsAre("Interstitial_Android"));
  engine.RemoveSystem(&hub);
}

}  // namespace
}  // namespace hd
