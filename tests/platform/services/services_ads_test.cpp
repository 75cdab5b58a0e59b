// House ads: when the interstitial placement is ready, what a show does, and loading again
// after the advert closes.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/services/house_ads.h"
#include "tests/platform/profile/profile_test_util.h"

namespace hd {
namespace {

using ::testing::HasSubstr;

// A screen that stays open until Close, like the window's.
class StickyPresenter : public AdPresenter {
 public:
  // Keeps a copy of each advert and stays open, so HouseAds sees an open screen until the test
  // calls Close.
  void Open(const HouseAd& ad) override {
    open_ = true;
    ads.push_back(ad);
  }
  bool IsOpen() const override { return open_; }
  void Close() override { open_ = false; }
  std::vector<HouseAd> ads;

 private:
  bool open_ = false;
};

// Times are absolute seconds on the clock given to Update. With a load of 2 s begun at 5.0, asking
// at 6.9 finds only 1.9 s passed and is not ready; asking at 7.0 is.
struct ReadyCase {
  double load_seconds;
  double init_at;
  double ask_at;
  bool ready;
};

class AdReadiness : public ::testing::TestWithParam<ReadyCase> {};

TEST_P(AdReadiness, PlacementIsReadyOnceTheLoadTimeHasPassed) {
  const ReadyCase& c = GetParam();
  HeadlessAdPresenter screen;
  HouseAds ads(&screen, c.load_seconds);
  // The clock must be set before Initialize, because the load is timed from the last Update.
  ads.Update(c.init_at);
  ads.Initialize("horndash-android", false);
  ads.Update(c.ask_at);
  EXPECT_EQ(ads.IsReady(kInterstitialPlacement), c.ready);
  EXPECT_FALSE(ads.IsReady("Rewarded_Android"));
  EXPECT_FALSE(ads.IsReady("interstitial_android")) << "placement names are exact";
}

// The limit is inclusive: exactly 2.0 s counts as ready. The frame cases matter because 157/60 and
// 37/60 are rounded doubles whose difference need not be exactly 2, yet frame 120 must be ready
// and frame 119 must not. A negative load time behaves like zero.
INSTANTIATE_TEST_SUITE_P(
    Times, AdReadiness,
    ::testing::Values(ReadyCase{2.0, 0.0, 0.0, false}, ReadyCase{2.0, 0.0, 1.99, false},
                      ReadyCase{2.0, 0.0, 2.0, true}, ReadyCase{2.0, 0.0, 30.0, true},
                      ReadyCase{2.0, 5.0, 6.9, false}, ReadyCase{2.0, 5.0, 7.0, true},
                      // 120 frames of 1/60 s after frame 37
                      ReadyCase{2.0, 37.0 / 60.0, 157.0 / 60.0, true},
                      ReadyCase{2.0, 37.0 / 60.0, 156.0 / 60.0, false},
                      ReadyCase{0.5, 1.0, 1.5, true}, ReadyCase{0.0, 1.0, 1.0, true},
                      ReadyCase{-3.0, 1.0, 1.0, true}));

TEST(HouseAds, NothingIsReadyBeforeInitialiseOrWithoutAGameId) {
  HeadlessAdPresenter screen;
  test::LogCapture log;
  HouseAds ads(&screen, 1.0);
  ads.Update(10.0);
  EXPECT_FALSE(ads.IsReady(kInterstitialPlacement));
  // An empty identifier is refused with one warning. The clock then runs far past the 1 s load, so
  // only the missing identifier can explain why nothing is ready.
  ads.Initialize("", false);
  ads.Update(100.0);
  EXPECT_FALSE(ads.IsReady(kInterstitialPlacement));
  EXPECT_FALSE(ads.initialized());
  ASSERT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_THAT(log.lines()[0].text, HasSubstr("game identifier"));
}

TEST(HouseAds, ShowCountsOpensTheHouseAdvertAndLoadsTheNextOne) {
  HeadlessAdPresenter screen;
  HouseAds ads(&screen, 2.0);
  ads.Initialize("horndash-android", true);
  // No Update came before Initialize, so the load counts from time 0 and ends at 2.0.
  ads.Update(2.0);
  ASSERT_TRUE(ads.IsReady(kInterstitialPlacement));
  ads.Show(kInterstitialPlacement);
  EXPECT_EQ(ads.shows(), 1);
  EXPECT_EQ(screen.opened(), 1);
  EXPECT_EQ(screen.last().title, "Horn Dash");
  EXPECT_EQ(screen.last().placement, kInterstitialPlacement);
  EXPECT_TRUE(screen.last().test_mode);
  EXPECT_GT(screen.last().close_after_seconds, 0.0f);
  // The headless screen closed at once: the next advert loads from now.
  EXPECT_FALSE(ads.showing());
  EXPECT_FALSE(ads.IsReady(kInterstitialPlacement));
  // The next load began at the show, at 2.0, so 3.9 is 0.1 s too early and 4.0 is the first ready
  // moment.
  ads.Update(3.9);
  EXPECT_FALSE(ads.IsReady(kInterstitialPlacement));
  ads.Update(4.0);
  EXPECT_TRUE(ads.IsReady(kInterstitialPlacement));
  ads.Show(kInterstitialPlacement);
  EXPECT_EQ(ads.shows(), 2);
}

TEST(HouseAds, ShowingWhatIsNotReadyIsLoggedAndNotCounted) {
  HeadlessAdPresenter screen;
  test::LogCapture log;
  HouseAds ads(&screen, 2.0);
  ads.Initialize("horndash-android", false);
  ads.Show(kInterstitialPlacement);  // still loading
  ads.Update(2.0);
  ads.Show("Banner");
  EXPECT_EQ(ads.shows(), 0);
  EXPECT_EQ(screen.opened(), 0);
  EXPECT_TRUE(ads.IsReady(kInterstitialPlacement)) << "a refused show must not use the advert";
  // One warning per refused show, in call order: the first for the advert still loading, the
  // second for the unknown placement.
  ASSERT_EQ(log.Count(LogLevel::Warning), 2);
  EXPECT_THAT(log.lines()[0].text, HasSubstr("not ready"));
  EXPECT_THAT(log.lines()[1].text, HasSubstr("\"Banner\""));
}

TEST(HouseAds, AnOpenAdvertBlocksTheNextUntilItIsClosed) {
  StickyPresenter screen;
  HouseAds ads(&screen, 1.0);
  ads.Initialize("horndash-android", false);
  ads.Update(1.0);
  ads.Show(kInterstitialPlacement);
  // The 1 s load time is long past, but an open advert keeps the placement from being ready.
  ads.Update(50.0);
  EXPECT_TRUE(ads.showing());
  EXPECT_FALSE(ads.IsReady(kInterstitialPlacement));
  ads.Show(kInterstitialPlacement);
  EXPECT_EQ(ads.shows(), 1);
  ASSERT_EQ(screen.ads.size(), 1u);
  EXPECT_FALSE(screen.ads[0].test_mode);
  // Closing the screen does not tell HouseAds. The Update at 60.0 finds it closed and starts the
  // next load there, so the advert is ready at 61.0, not 1 s after some earlier time.
  screen.Close();
  ads.Update(60.0);
  EXPECT_FALSE(ads.showing());
  ads.Update(60.9);
  EXPECT_FALSE(ads.IsReady(kInterstitialPlacement));
  ads.Update(61.0);
  EXPECT_TRUE(ads.IsReady(kInterstitialPlacement));
}

// The flag is the answer expected at 3.5, half a second after the second Initialize.
struct ReinitCase {
  const char* second_id;
  bool ready_right_after;
};

class AdReinitialise : public ::testing::TestWithParam<ReinitCase> {};

// The game initialises at every scene load; only a new identifier starts a new load.
TEST_P(AdReinitialise, KeepsALoadedAdvertForTheSameIdentifier) {
  HeadlessAdPresenter screen;
  HouseAds ads(&screen, 2.0);
  ads.Initialize("horndash-android", false);
  ads.Update(3.0);
  ASSERT_TRUE(ads.IsReady(kInterstitialPlacement));
  // The clock stands at 3.0 here. A new identifier starts a 2 s load, so it is not ready at 3.5
  // but is at 5.0. The same or an empty identifier leaves the loaded advert in place.
  ads.Initialize(GetParam().second_id, false);
  ads.Update(3.5);
  EXPECT_EQ(ads.IsReady(kInterstitialPlacement), GetParam().ready_right_after);
  ads.Update(5.0);
  EXPECT_TRUE(ads.IsReady(kInterstitialPlacement));
}

INSTANTIATE_TEST_SUITE_P(Ids, AdReinitialise,
                         ::testing::Values(ReinitCase{"horndash-android", true},
                                           ReinitCase{"", true},
                                           ReinitCase{"another-game", false}));

}  // namespace
}  // namespace hd
