/*
 * Builds the game's default services, lets callers swap them and drives them at both ends of a
 * frame. The constructor keeps a typed pointer beside the built-in ads and haptics; swapping in
 * another service clears it, since the object it points to is destroyed. FrameStart and FrameEnd
 * pass engine time to the ads, and FrameEnd and the destructor flush analytics.
 */
#include "platform/services/service_hub.h"

#include "platform/core/log.h"
#include "platform/services/analytics_store.h"

namespace hd {

namespace {

// The empty string it returns means success to StorePage::Open, which then returns true in a
// headless run.
UrlOpener LogOnlyOpener() {
  return [](const std::string& url) -> std::string {
    LogInfo("store page: headless run, not opening \"" + url + "\"");
    return {};
  };
}

}  // namespace

ServiceHub::ServiceHub(const Engine& engine, Settings settings,
                       std::unique_ptr<AnalyticsClient> analytics, ServiceHubOptions options)
    : engine_(engine),
      settings_(std::move(settings)),
      store_page_(engine.options().headless || !options.url_opener
                      ? LogOnlyOpener()
                      : std::move(options.url_opener)) {
  SetAnalytics(std::move(analytics));
  // headless_presenter_ is declared before ads_, so it is destroyed after the adverts that point
  // to it.
  auto ads = std::make_unique<HouseAds>(&headless_presenter_, options.ad_load_seconds);
  house_ads_ = ads.get();
  ads_ = std::move(ads);
  auto haptics =
      std::make_unique<ControllerHaptics>(engine.options().headless ? nullptr : options.rumbler);
  controller_haptics_ = haptics.get();
  haptics_ = std::move(haptics);
}

ServiceHub::~ServiceHub() {
  if (analytics_) analytics_->Flush();
}

void ServiceHub::SetAnalytics(std::unique_ptr<AnalyticsClient> analytics) {
  analytics_ = analytics ? std::move(analytics) : AnalyticsStore::InMemory();
}

void ServiceHub::SetAds(std::unique_ptr<AdService> ads) {
  // Null is ignored because ads() and the frame calls dereference ads_ unchecked.
  if (!ads) return;
  ads_ = std::move(ads);
  house_ads_ = nullptr;
}

void ServiceHub::SetHaptics(std::unique_ptr<Haptics> haptics) {
  if (!haptics) return;
  haptics_ = std::move(haptics);
  controller_haptics_ = nullptr;
}

void ServiceHub::SetAdPresenter(AdPresenter* presenter) {
  if (house_ads_) house_ads_->SetPresenter(presenter ? presenter : &headless_presenter_);
}

void ServiceHub::FrameStart() {
  ads_->Update(engine_.time());
}

void ServiceHub::FrameEnd() {
  ads_->Update(engine_.time());
  analytics_->Flush();
}

}  // namespace hd
