#pragma once
// The ad service the game uses: after Initialize the interstitial placement loads for a short,
// configurable time and is then ready; Show opens the house advert for Horn Dash, and once it
// is closed the next one loads. Time comes only from Update, so headless runs repeat exactly.
#include <string>
#include <string_view>

#include "platform/services/ads.h"

namespace hd {

class HouseAds : public AdService {
 public:
  // presenter must outlive this object; SetPresenter swaps it (the window's screen).
  explicit HouseAds(AdPresenter* presenter, double load_seconds = 2.0);

  // An empty game id is refused with a warning and nothing ever becomes ready. A repeated
  // call with the same id keeps the loaded advert; a different id starts loading again.
  void Initialize(std::string_view game_id, bool test_mode) override;
  bool IsReady(std::string_view placement) const override;
  // Shows only a ready placement; anything else is logged and not counted.
  void Show(std::string_view placement) override;
  void Update(double now) override;

  void SetPresenter(AdPresenter* presenter) { presenter_ = presenter; }
  double load_seconds() const { return load_seconds_; }
  bool initialized() const { return initialized_; }
  const std::string& game_id() const { return game_id_; }
  bool test_mode() const { return test_mode_; }
  int shows() const { return shows_; }
  bool showing() const { return state_ == State::kShowing; }

 private:
  enum class State { kIdle, kLoading, kReady, kShowing };
  void StartLoading();

  AdPresenter* presenter_;
  double load_seconds_;
  double now_ = 0.0;
  double ready_at_ = 0.0;
  State state_ = State::kIdle;
  bool initialized_ = false;
  bool test_mode_ = false;
  std::string game_id_;
  int shows_ = 0;
};

}  // namespace hd
