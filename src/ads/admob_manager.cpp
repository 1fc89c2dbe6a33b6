// The ad manager's start-up (remote-configuration switch, ID lists, the
// low-memory rule, consent, SDK initialisation, the spaced-out preloads), its
// diagnostic log and the bookkeeping that all formats share.
#include "ads/admob_manager.h"

#include "ads/ads_controller.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/world.h"

#include <algorithm>

namespace {

// The unit ID as configured, without surrounding white space (a pasted ID
// often carries a blank or a line break).
std::string trimmed(const std::string& text) {
  auto space = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  auto first = std::find_if_not(text.begin(), text.end(), space);
  auto last = std::find_if_not(text.rbegin(), text.rend(), space).base();
  return first < last ? std::string(first, last) : std::string();
}

// One ID per unit: the format's test ID in test mode, else the unit's own.
template <class Unit>
std::vector<std::string> unit_ids(const std::vector<Unit>& units, bool test_mode, std::string_view test_id) {
  std::vector<std::string> ids;
  ids.reserve(units.size());
  for (const Unit& unit : units) ids.push_back(test_mode ? std::string(test_id) : trimmed(unit.ANDROID));
  return ids;
}

}  // namespace

std::optional<engine::BannerSize> AdmobManager::_bannerAd::_AdSize() {
  using engine::BannerSize;
  switch (adSize) {
    case BannerAdSize::Banner: _adsize = BannerSize::banner(); break;
    case BannerAdSize::MediumRectangle: _adsize = BannerSize::medium_rectangle(); break;
    case BannerAdSize::IABBanner: _adsize = BannerSize::full_banner(); break;
    case BannerAdSize::Leaderboard: _adsize = BannerSize::leaderboard(); break;
    case BannerAdSize::adaptiveSize: _adsize = BannerSize::anchored_adaptive_full_width(); break;
    case BannerAdSize::adaptiveCustomSize_500: _adsize = BannerSize::anchored_adaptive(500); break;
    case BannerAdSize::collapsible: _adsize = BannerSize::banner(); break;
  }
  return _adsize;
}

engine::AdConsent* AdmobManager::_consentController() const { return world().find<engine::AdConsent>(); }

engine::MobileAds* AdmobManager::sdk() const { return world().find<engine::MobileAds>(); }

// --- Start-up ------------------------------------------------------------------

void AdmobManager::start() {
  if (engine::MobileAds* ads = sdk()) {
    ads->set_ios_app_pause_on_background(true);
    ads->raise_ad_events_on_main_thread(true);
  }
  if (_UseRemoteConfig && !_TestMode) {
    // Remote configuration would bring the ad settings; it is not part of
    // the game, so this manager stays idle and its lists empty.
    PrintStatus("Import Firebase RemoteConfig");
    return;
  }
  StartStuff();
  InitiliazeStuff();
}

void AdmobManager::StartStuff() {
  Start_Banner();
  Start_Interstitial();
  Start_Rewarded();
  Start_RewardedInterstitial();
  Start_AppOpen();
  start_sequence("StartSecond", StartSecond());
}

void AdmobManager::InitiliazeStuff() {
  deviceRam = static_cast<float>(device().system_memory_mb());
  if (StopShowingAdsOnLowEndDevices && deviceRam < static_cast<float>(minRamSize_GB) * 1024.0f) {
    lowRam = true;
    return;
  }
  Start_UserConsent();
}

void AdmobManager::Start_Banner() {
  _BannerAdId = unit_ids(_BannerAdUnit, _TestMode, kTestBannerId);
  const std::size_t n = _BannerAdUnit.size();
  _bannerViews.clear();
  _bannerViews.resize(n);
  _bannerLoaded.assign(n, false);
  _bannerShowing.assign(n, false);
  _bannerShowingForAllADs.assign(n, false);
  banner_ids_built_ = true;
}

void AdmobManager::Start_Interstitial() {
  InterstitialAdId = unit_ids(_InterstitialAdUnit, _TestMode, kTestInterstitialId);
  _interstitialAd.clear();
  _interstitialAd.resize(_InterstitialAdUnit.size());
}

void AdmobManager::Start_Rewarded() {
  RewardedAdId = unit_ids(_RewardedAdUnit, _TestMode, kTestRewardedId);
  _rewardedAd.clear();
  _rewardedAd.resize(_RewardedAdUnit.size());
}

void AdmobManager::Start_RewardedInterstitial() {
  RewardedInterstitialAdId = unit_ids(_RewardedInterstitalAdUnit, _TestMode, kTestRewardedInterstitialId);
  _rewardedInterstitialAd.clear();
  _rewardedInterstitialAd.resize(_RewardedInterstitalAdUnit.size());
}

void AdmobManager::Start_AppOpen() {
  _AppOpenAdId = _TestMode ? std::string(kTestAppOpenId) : trimmed(_AppOpenAdUnit.ANDROID);
}

void AdmobManager::Start_UserConsent() {
  engine::AdConsent* consent = _consentController();
  // With an answer stored from an earlier run ads may be asked for at once;
  // the refresh below then only keeps the answer up to date.
  if (consent && consent->can_request_ads()) InitializeGoogleMobileAds();
  InitializeGoogleMobileAdsConsent();
}

void AdmobManager::InitializeGoogleMobileAdsConsent() {
  PrintStatus("Google Mobile Ads gathering consent.");
  const engine::Ref<AdmobManager> self(this);
  auto done = [self](std::optional<std::string> error) {
    AdmobManager* manager = self.get();
    if (!manager) return;
    if (error) {
      manager->PrintStatus("Failed to gather consent with error: " + *error, true);
    } else {
      manager->PrintStatus("Google Mobile Ads consent updated.");
    }
    manager->InitializeGoogleMobileAds();
  };
  if (engine::AdConsent* consent = _consentController()) {
    consent->gather(std::move(done));
  } else {
    // A world without the consent service is a device whose consent form
    // cannot be shown: the failure, on the road the answer would take.
    world().main_thread().post([done] { done(std::string("No consent service is installed.")); });
  }
}

void AdmobManager::InitializeGoogleMobileAds() {
  if (_isInitialized.has_value()) return;
  _isInitialized = false;
  engine::AdConsent* consent = _consentController();
  engine::MobileAds* ads = sdk();
  if (!_TestMode && consent && consent->can_request_ads() && ads) {
    engine::AdRequestConfiguration configuration;
    configuration.child_directed_treatment = engine::AdRequestConfiguration::Tag::no;
    configuration.under_age_of_consent = engine::AdRequestConfiguration::Tag::no;
    ads->set_request_configuration(configuration);
  }
  PrintStatus("Google Mobile Ads Initializing.");
  if (!ads) {
    PrintStatus("Google Mobile Ads initialization failed.", true);
    _isInitialized.reset();
    return;
  }
  const engine::Ref<AdmobManager> self(this);
  ads->initialize([self](const engine::AdInitializationStatus* status) {
    AdmobManager* manager = self.get();
    if (!status) {
      _isInitialized.reset();  // a later request initialises again
      if (manager) manager->PrintStatus("Google Mobile Ads initialization failed.", true);
      return;
    }
    _isInitialized = true;
    if (!manager) return;
    manager->PrintStatus("Google Mobile Ads initialization complete.");
    manager->start_sequence("InitiliazeAdUnits", manager->InitiliazeAdUnits());
    if (engine::MobileAds* sdk = manager->sdk()) {
      manager->app_state_subscription_ = sdk->app_state_changed.add([self](engine::AppState state) {
        if (AdmobManager* m = self.get()) m->OnAppStateChanged(state);
      });
    }
    manager->LoadAppOpenAd();
  });
}

engine::Sequence AdmobManager::InitiliazeAdUnits() {
  // Spaced out in game time, so the loads do not all compete at start-up
  // (and wait while the game's time stands still).
  for (std::size_t i = 0; i < _InterstitialAdUnit.size(); ++i) {
    RequestAndLoadInterstitialAd(static_cast<int>(i));
    co_await engine::wait_seconds(2.0);
  }
  for (std::size_t i = 0; i < _RewardedAdUnit.size(); ++i) {
    RequestAndLoadRewardedAd(static_cast<int>(i));
    co_await engine::wait_seconds(2.0);
  }
  for (std::size_t i = 0; i < _RewardedInterstitalAdUnit.size(); ++i) {
    RequestAndLoadRewarded_InterstitalAd(static_cast<int>(i));
    co_await engine::wait_seconds(2.0);
  }
  co_await engine::next_frame();
}

engine::Sequence AdmobManager::StartSecond() {
  co_await engine::wait_seconds(static_cast<double>(SecondsLimitToShowAppOpen));
  CanShowAppOpenAtStartup = false;
}

// --- Shared ----------------------------------------------------------------------------

void AdmobManager::PrintStatus(const std::string& _string, bool /*errorLog*/) {
  if (AdsController::Instance && AdsController::Instance->DebugMode) log().info(_string);
}

bool AdmobManager::AnyFullScreenAdShowing() const {
  return isShowingAppopen || isShowingInterstitial || isShowingRewarded || isShowingRewardedInterstitial;
}

void AdmobManager::RemoteConfigUpdate() {
  if (_UseRemoteConfig && !_TestMode) PrintStatus("Import Firebase RemoteConfig");
}

void AdmobManager::JsonDataUpdate() { log().error("Import Firebase RemoteConfig"); }

void AdmobManager::raise(const engine::Signal<>& notification) {
  if (!notification.empty()) notification.invoke();
}

void AdmobManager::late_update() {
  retired_ads_.clear();
  retired_banners_.clear();
}

void AdmobManager::on_destroy() {
  if (!app_state_subscription_) return;
  if (engine::MobileAds* ads = sdk()) ads->app_state_changed.remove(*app_state_subscription_);
  app_state_subscription_.reset();
}
