#pragma once
// Interstitial adverts: the client the game talks to, and the screen that shows an advert.
#include <string>
#include <string_view>

namespace hd {

// The one placement the game asks for.
inline constexpr std::string_view kInterstitialPlacement = "Interstitial_Android";

class AdService {
 public:
  virtual ~AdService() = default;
  virtual void Initialize(std::string_view game_id, bool test_mode) = 0;
  virtual bool IsReady(std::string_view placement) const = 0;
  virtual void Show(std::string_view placement) = 0;
  // Engine time in seconds; the hub passes it at the start and the end of every frame.
  virtual void Update(double /*now*/) {}
};

// What a full-screen house advert shows.
struct HouseAd {
  std::string placement;
  std::string title;
  std::string tagline;
  std::string call_to_action;
  // The close button appears this long after the advert opens.
  float close_after_seconds = 3.0f;
  bool test_mode = false;  // the screen marks it as a test advert
};

HouseAd HornDashHouseAd(std::string_view placement, bool test_mode);

// Covers the screen with an advert until the player closes it (or Close is called).
class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  virtual void Open(const HouseAd& ad) = 0;
  virtual bool IsOpen() const = 0;
  virtual void Close() = 0;
};

// For runs without a window: the advert closes itself as soon as it opens.
class HeadlessAdPresenter : public AdPresenter {
 public:
  void Open(const HouseAd& ad) override {
    ++opened_;
    last_ = ad;
  }
  bool IsOpen() const override { return false; }
  void Close() override {}
  int opened() const { return opened_; }
  const HouseAd& last() const { return last_; }

 private:
  int opened_ = 0;
  HouseAd last_;
};

}  // namespace hd
