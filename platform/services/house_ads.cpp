/*
 * Runs the interstitial placement as a cycle of loading, ready and showing, with loading simulated
 * by a timer. Time comes only from Update, which also notices that the presenter has closed and
 * starts the next load. Show opens an advert only from the ready state; any other request is
 * logged and ignored.
 */
#include "platform/services/house_ads.h"

#include <algorithm>

#include "platform/core/log.h"

namespace hd {

namespace {
// Engine times are sums of frame lengths; this keeps "exactly after 2 s" from missing a frame.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

HouseAd HornDashHouseAd(std::string_view placement, bool test_mode) {
  HouseAd ad;
  ad.placement = placement;
  ad.title = "Horn Dash";
  ad.tagline = "Charge, smash the barriers, win the fight!";
  ad.call_to_action = "Play now";
  ad.test_mode = test_mode;
  return ad;
}

HouseAds::HouseAds(AdPresenter* presenter, double load_seconds)
    : presenter_(presenter), load_seconds_(std::max(0.0, load_seconds)) {}

void HouseAds::Initialize(std::string_view game_id, bool test_mode) {
  if (game_id.empty()) {
    LogWarning("ads: cannot initialise without a game identifier; no advert will be ready");
    return;
  }
  test_mode_ = test_mode;
  // Repeating the same identifier updates the test mode but does not restart a load.
  if (initialized_ && game_id == game_id_) return;
  initialized_ = true;
  game_id_ = game_id;
  // While an advert is showing, the load waits for Update to see it closed.
  if (state_ != State::kShowing) StartLoading();
}

void HouseAds::StartLoading() {
  state_ = State::kLoading;
  ready_at_ = now_ + load_seconds_;
  // Without this, a zero load time would still wait for the next Update.
  if (load_seconds_ <= 0.0) state_ = State::kReady;
}

bool HouseAds::IsReady(std::string_view placement) const {
  return state_ == State::kReady && placement == kInterstitialPlacement;
}

void HouseAds::Show(std::string_view placement) {
  if (placement != kInterstitialPlacement) {
    LogWarning("ads: no placement named \"" + std::string(placement) + "\"");
    return;
  }
  if (state_ != State::kReady) {
    LogWarning("ads: placement \"" + std::string(placement) + "\" is not ready");
    return;
  }
  ++shows_;
  state_ = State::kShowing;
  if (presenter_) presenter_->Open(HornDashHouseAd(placement, test_mode_));
  Update(now_);  // a presenter that closes at once frees the placement in the same frame
}

void HouseAds::Update(double now) {
  now_ = now;
  // Closing is checked before loading, so one call can pass through both. A null presenter counts
  // as closed.
  if (state_ == State::kShowing && (!presenter_ || !presenter_->IsOpen())) {
    StartLoading();
  }
  if (state_ == State::kLoading && now_ + kTimeEpsilon >= ready_at_) state_ = State::kReady;
}

}  // namespace hd
