// A recording ad network and consent service for tests, with every
// completion and event in the test's hands: nothing completes until the test
// says so, and what the game asked for stays readable after the ads it
// concerned are gone (each ad and banner view keeps a shared record).
//
//   FakeMobileAds& ads = install_fake_ads(world);
//   ads.initialized();                        // the SDK's completion, with a status
//   ads.fill(ads.interstitial_loads.at(0));   // a load brings an ad
//   ads.interstitials.at(0)->open();          // ... which the player sees
//   ads.interstitials.at(0)->close();
#pragma once

#include "platform/ads_sdk.h"
#include "platform/consent.h"
#include "platform/world.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

/// What happened to one banner view.
struct FakeBanner {
  std::string unit;
  engine::BannerSize size;
  engine::BannerPosition position;
  std::vector<engine::AdRequest> loads;  ///< every load asked of the view
  int shows = 0;                         ///< show() calls
  int hides = 0;                         ///< hide() calls
  bool hidden = false;                   ///< the last of show() / hide() was hide()
  bool has_ad = false;                   ///< a load completed
  bool destroyed = false;
  engine::BannerView* view = nullptr;  ///< the live view, or nullptr once it is gone

  /// On screen as a network draws it: loaded, not hidden, not destroyed.
  bool visible() const { return has_ad && !hidden && !destroyed; }
  /// The view's load completes with an ad (and its loaded event).
  void loaded() {
    if (destroyed || !view) return;
    has_ad = true;
    if (view->on_loaded) view->on_loaded();
  }
  void load_failed(const engine::AdError& error) {
    if (destroyed || !view) return;
    if (view->on_load_failed) view->on_load_failed(error);
  }
  void paid(const engine::AdValue& value) {
    if (!destroyed && view && view->events.on_paid) view->events.on_paid(value);
  }
};

class FakeBannerView final : public engine::BannerView {
 public:
  explicit FakeBannerView(std::shared_ptr<FakeBanner> record) : record_(std::move(record)) { record_->view = this; }
  ~FakeBannerView() override {
    record_->view = nullptr;
    record_->destroyed = true;
  }
  void load(const engine::AdRequest& request) override { record_->loads.push_back(request); }
  void show() override {
    ++record_->shows;
    record_->hidden = false;
  }
  void hide() override {
    ++record_->hides;
    record_->hidden = true;
  }
  void destroy() override { record_->destroyed = true; }
  engine::BannerSize size() const override { return record_->size; }

 private:
  std::shared_ptr<FakeBanner> record_;
};

/// What happened to one full-screen ad, and the events a test raises on it.
/// The events reach the ad only while it is alive and not destroyed.
struct FakeFullScreenRecord {
  std::string unit;
  int shows = 0;
  bool destroyed = false;
  bool showable = true;  ///< what can_show() answers while not shown or destroyed
  engine::FullScreenAd* ad = nullptr;
  std::function<void(const engine::AdReward&)> reward;  ///< the rewarded formats' reward handler

  bool live() const { return ad && !destroyed; }
  void open() {
    if (live() && ad->events.on_opened) ad->events.on_opened();
  }
  void close() {
    if (live() && ad->events.on_closed) ad->events.on_closed();
  }
  void fail_to_open(const engine::AdError* error) {
    if (live() && ad->on_failed_to_open) ad->on_failed_to_open(error);
  }
  void paid(const engine::AdValue& value) {
    if (live() && ad->events.on_paid) ad->events.on_paid(value);
  }
  void earn() {
    if (live() && reward) reward(engine::AdReward{"coins", 10});
  }
};

template <class Base>
class FakeFullScreenAd : public Base {
 public:
  explicit FakeFullScreenAd(std::shared_ptr<FakeFullScreenRecord> record) : record_(std::move(record)) {
    record_->ad = this;
  }
  ~FakeFullScreenAd() override {
    record_->ad = nullptr;
    record_->destroyed = true;
  }
  bool can_show() const override { return record_->showable && record_->shows == 0 && !record_->destroyed; }
  void destroy() override { record_->destroyed = true; }
  const std::string& unit_id() const override { return record_->unit; }

 protected:
  std::shared_ptr<FakeFullScreenRecord> record_;
};

class FakeInterstitialAd final : public FakeFullScreenAd<engine::InterstitialAd> {
 public:
  using FakeFullScreenAd::FakeFullScreenAd;
  void show() override { ++record_->shows; }
};
class FakeRewardedAd final : public FakeFullScreenAd<engine::RewardedAd> {
 public:
  using FakeFullScreenAd::FakeFullScreenAd;
  void show(std::function<void(const engine::AdReward&)> on_reward) override {
    ++record_->shows;
    record_->reward = std::move(on_reward);
  }
};
class FakeRewardedInterstitialAd final : public FakeFullScreenAd<engine::RewardedInterstitialAd> {
 public:
  using FakeFullScreenAd::FakeFullScreenAd;
  void show(std::function<void(const engine::AdReward&)> on_reward) override {
    ++record_->shows;
    record_->reward = std::move(on_reward);
  }
};
class FakeAppOpenAd final : public FakeFullScreenAd<engine::AppOpenAd> {
 public:
  using FakeFullScreenAd::FakeFullScreenAd;
  void show() override { ++record_->shows; }
};

/// One load request of a full-screen format, waiting for the test.
template <class Ad>
struct FakeLoad {
  std::string unit;
  engine::AdRequest request;
  engine::AdLoadCompletion<Ad> completion;
  bool answered = false;
};

class FakeMobileAds final : public engine::MobileAds {
 public:
  using Record = std::shared_ptr<FakeFullScreenRecord>;

  // --- What the game asked for ---------------------------------------------------
  bool ios_pause = false;
  bool events_on_main_thread = false;
  std::optional<engine::AdRequestConfiguration> configuration;
  int initialize_calls = 0;
  std::vector<std::function<void(const engine::AdInitializationStatus*)>> initializations;
  std::vector<std::shared_ptr<FakeBanner>> banners;  ///< every view created, oldest first
  // Deques: a load answered by the test may ask for the next one meanwhile.
  std::deque<FakeLoad<engine::InterstitialAd>> interstitial_loads;
  std::deque<FakeLoad<engine::RewardedAd>> rewarded_loads;
  std::deque<FakeLoad<engine::RewardedInterstitialAd>> rewarded_interstitial_loads;
  std::deque<FakeLoad<engine::AppOpenAd>> app_open_loads;
  std::vector<Record> interstitials, rewarded, rewarded_interstitials, app_opens;  ///< ads handed out

  // --- The SDK ------------------------------------------------------------------------
  void set_ios_app_pause_on_background(bool pause) override { ios_pause = pause; }
  void raise_ad_events_on_main_thread(bool on) override { events_on_main_thread = on; }
  void set_request_configuration(const engine::AdRequestConfiguration& c) override { configuration = c; }
  void initialize(std::function<void(const engine::AdInitializationStatus*)> completion) override {
    ++initialize_calls;
    initializations.push_back(std::move(completion));
  }
  std::unique_ptr<engine::BannerView> create_banner(const std::string& unit_id, engine::BannerSize size,
                                                    engine::BannerPosition position) override {
    auto record = std::make_shared<FakeBanner>();
    record->unit = unit_id;
    record->size = size;
    record->position = position;
    banners.push_back(record);
    return std::make_unique<FakeBannerView>(record);
  }
  void load_interstitial(const std::string& unit_id, const engine::AdRequest& request,
                         engine::AdLoadCompletion<engine::InterstitialAd> completion) override {
    interstitial_loads.push_back({unit_id, request, std::move(completion)});
  }
  void load_rewarded(const std::string& unit_id, const engine::AdRequest& request,
                     engine::AdLoadCompletion<engine::RewardedAd> completion) override {
    rewarded_loads.push_back({unit_id, request, std::move(completion)});
  }
  void load_rewarded_interstitial(const std::string& unit_id, const engine::AdRequest& request,
                                  engine::AdLoadCompletion<engine::RewardedInterstitialAd> completion) override {
    rewarded_interstitial_loads.push_back({unit_id, request, std::move(completion)});
  }
  void load_app_open(const std::string& unit_id, const engine::AdRequest& request,
                     engine::AdLoadCompletion<engine::AppOpenAd> completion) override {
    app_open_loads.push_back({unit_id, request, std::move(completion)});
  }

  // --- The test's side ----------------------------------------------------------------
  /// The latest initialisation completes with a status (or with none: a failure).
  void initialized(bool ok = true) {
    auto completion = initializations.back();
    engine::AdInitializationStatus status;
    status.adapters["AdMob"] = {true, "Ready", 0.1};
    completion(ok ? &status : nullptr);
  }
  /// A load completes with an ad, which is returned.
  Record fill(FakeLoad<engine::InterstitialAd>& load) { return fill_with<FakeInterstitialAd>(load, interstitials); }
  Record fill(FakeLoad<engine::RewardedAd>& load) { return fill_with<FakeRewardedAd>(load, rewarded); }
  Record fill(FakeLoad<engine::RewardedInterstitialAd>& load) {
    return fill_with<FakeRewardedInterstitialAd>(load, rewarded_interstitials);
  }
  Record fill(FakeLoad<engine::AppOpenAd>& load) { return fill_with<FakeAppOpenAd>(load, app_opens); }
  /// A load completes with an error.
  template <class Ad>
  void fail(FakeLoad<Ad>& load, engine::AdError error) {
    load.answered = true;
    load.completion(nullptr, std::move(error));
  }
  /// A load completes with neither ad nor error.
  template <class Ad>
  void answer_with_nothing(FakeLoad<Ad>& load) {
    load.answered = true;
    load.completion(nullptr, std::nullopt);
  }

 private:
  template <class Fake, class Ad>
  Record fill_with(FakeLoad<Ad>& load, std::vector<Record>& handed_out) {
    auto record = std::make_shared<FakeFullScreenRecord>();
    record->unit = load.unit;
    handed_out.push_back(record);
    load.answered = true;
    load.completion(std::make_unique<Fake>(record), std::nullopt);
    return record;
  }
};

/// A consent service whose answer the test gives.
class FakeConsent final : public engine::AdConsent {
 public:
  bool can_request = false;  ///< what can_request_ads() answers
  std::vector<std::function<void(std::optional<std::string>)>> gatherings;

  bool can_request_ads() const override { return can_request; }
  bool non_personalized() const override { return false; }
  Status status() const override { return can_request ? Status::obtained : Status::required; }
  void gather(std::function<void(std::optional<std::string>)> completion) override {
    gatherings.push_back(std::move(completion));
  }
  /// The latest gathering completes: the player answered, so ads may be
  /// requested from now on.
  void answer() {
    can_request = true;
    gatherings.back()(std::nullopt);
  }
  /// The latest gathering completes with an error text.
  void fail(const std::string& error) { gatherings.back()(error); }
};

/// Installs a fake network and consent service into `world`, over whatever
/// was there; the world owns them.
struct FakeAdServices {
  FakeMobileAds& ads;
  FakeConsent& consent;
};
inline FakeAdServices install_fake_ads(engine::World& world) {
  auto& ads = static_cast<FakeMobileAds&>(world.install_service<engine::MobileAds>(std::make_unique<FakeMobileAds>()));
  auto& consent = static_cast<FakeConsent&>(world.install_service<engine::AdConsent>(std::make_unique<FakeConsent>()));
  return {ads, consent};
}

}  // namespace testing_support
