#pragma once
// The game's outside services in one engine system: analytics, interstitial ads, haptics and
// the store page, with the settings they use. The app creates one and adds it to the engine;
// behaviours reach it with engine().FindSystem<ServiceHub>() and skip the call when it is null.
//
// The outside world comes in through the options: the backend's URL opener and controller
// rumbler. Headless engines (and hubs given none) get quiet defaults: adverts close
// themselves, haptics only count, and the store page logs the address instead of starting a
// browser.
#include <memory>

#include "platform/core/engine.h"
#include "platform/services/ads.h"
#include "platform/services/analytics_client.h"
#include "platform/services/haptics.h"
#include "platform/services/house_ads.h"
#include "platform/services/settings.h"
#include "platform/services/store_page.h"

namespace hd {

struct ServiceHubOptions {
  double ad_load_seconds = 2.0;  // from initialisation (or an advert's close) to ready
  // The backend's; ignored by headless engines. The rumbler must outlive the hub.
  UrlOpener url_opener{};
  ControllerRumbler* rumbler = nullptr;
};

class ServiceHub : public EngineSystem {
 public:
  // analytics null: events are kept in memory. engine must outlive the hub.
  ServiceHub(const Engine& engine, Settings settings,
             std::unique_ptr<AnalyticsClient> analytics = nullptr, ServiceHubOptions options = {});
  ~ServiceHub() override;

  const Settings& settings() const { return settings_; }
  AnalyticsClient& analytics() { return *analytics_; }
  AdService& ads() { return *ads_; }
  Haptics& haptics() { return *haptics_; }
  StorePage& store_page() { return store_page_; }

  // Swaps a service, for tests that watch the calls and for the window's ad screen.
  void SetAnalytics(std::unique_ptr<AnalyticsClient> analytics);
  void SetAds(std::unique_ptr<AdService> ads);
  void SetHaptics(std::unique_ptr<Haptics> haptics);
  // The screen of the built-in house ads (null: the headless one).
  void SetAdPresenter(AdPresenter* presenter);
  // The built-in services, while they are the ones in use (else null).
  HouseAds* house_ads() { return house_ads_; }
  ControllerHaptics* controller_haptics() { return controller_haptics_; }
  HeadlessAdPresenter& headless_presenter() { return headless_presenter_; }

  void FrameStart() override;
  void FrameEnd() override;

 private:
  const Engine& engine_;
  Settings settings_;
  HeadlessAdPresenter headless_presenter_;
  std::unique_ptr<AnalyticsClient> analytics_;
  std::unique_ptr<AdService> ads_;
  std::unique_ptr<Haptics> haptics_;
  HouseAds* house_ads_ = nullptr;
  ControllerHaptics* controller_haptics_ = nullptr;
  StorePage store_page_;
};

}  // namespace hd
