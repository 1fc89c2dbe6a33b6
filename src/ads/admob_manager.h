// AdmobManager: the one component that talks to the ad network, through the
// mobile-ads SDK (platform/ads_sdk.h) and its consent service
// (platform/consent.h), both found in the world's registry.
//
// It holds the configured ad units of five formats (banner, interstitial,
// rewarded, rewarded interstitial, app open), decides at start-up whether
// ads run at all (the remote-configuration switch, the low-memory rule, test
// mode), has the player's consent gathered, initialises the SDK and then
// preloads the full-screen formats one after another. The game never calls
// it directly: the facade AdsController holds it in `_admobManager`, copies
// its test flag into it at creation, forwards the game's requests and
// listens to the two notifications FullScreenAd_Shown and
// FullScreenAd_Closed, on which it hides and brings back the banners.
//
// The work is split by format:
//   admob_manager.cpp       start-up, consent, SDK initialisation, the
//                           diagnostic log, full-screen bookkeeping
//   admob_ad_reports.cpp    what ads report to analytics (revenue, shows)
//   admob_banner.cpp        the banner table
//   admob_interstitial.cpp  interstitials
//   admob_rewarded.cpp      rewarded ads and rewarded interstitials
//   admob_app_open.cpp      the app-open ad and the app-state notification
//
// Slots and ownership: every format keeps an ID list and a slot list of the
// same length as its unit list, so an index names the same unit in all of
// them. The manager owns the SDK ads its slots hold. A new load for a slot
// first destroys what the slot held, and so does each destroy operation;
// a destroyed ad is kept until the end of the frame, because the SDK may be
// inside one of that ad's own handlers (a close that reloads its slot).
//
// Everything runs on the main thread: the manager asks the SDK to raise its
// completions and events there. Handlers hold a Ref to the manager, so an
// event that arrives after the manager is gone does nothing.
#pragma once

#include "analytics/firebase_remote_config_handler.h"
#include "platform/ads_sdk.h"
#include "platform/consent.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/signal.h"

#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The Android NDK's toolchain defines ANDROID on the command line; the unit
// records below use it as a field name.
#ifdef ANDROID
#undef ANDROID
#endif

class AdmobManager : public engine::Component {
 public:
  /// A callback of a rewarded show: `_reward` or `_failed`; either may be empty.
  using Action = std::function<void()>;

  // --- Unit records (configuration, set on the scene) ---------------------------

  /// A banner unit: its IDs, place and size.
  struct _bannerAd {
    /// The sizes a banner unit can ask for (values as stored).
    enum class BannerAdSize : std::int32_t {
      Banner = 0,                  ///< 320 x 50
      MediumRectangle = 1,         ///< 300 x 250
      IABBanner = 2,               ///< 468 x 60
      Leaderboard = 3,             ///< 728 x 90
      adaptiveSize = 4,            ///< anchored adaptive, as wide as the screen
      adaptiveCustomSize_500 = 5,  ///< anchored adaptive, 500 dp wide
      collapsible = 6,             ///< 320 x 50, asked for in its collapsible form
    };
    std::string ANDROID;                                                  ///< unit ID on Android (and the desktop)
    std::string IOS;                                                      ///< unit ID on iOS; not read here
    engine::BannerPosition _AdPosition = engine::BannerPosition::bottom;  ///< passed to the SDK unchanged
    BannerAdSize adSize = BannerAdSize::Banner;
    std::optional<engine::BannerSize> _adsize;  ///< what _AdSize() last produced; none before
    /// The SDK size for `adSize`, stored in `_adsize` and returned; a value
    /// outside the enumeration leaves `_adsize` as it was.
    std::optional<engine::BannerSize> _AdSize();
  };
  /// The other formats' units: their IDs only.
  struct _InterstitialAd {
    std::string ANDROID;  ///< unit ID on Android (and the desktop)
    std::string IOS;      ///< unit ID on iOS; not read here
  };
  struct _RewardedAd {
    std::string ANDROID;
    std::string IOS;
  };
  struct _RewardedInterstitalAd {
    std::string ANDROID;
    std::string IOS;
  };
  struct _appOpen {
    std::string ANDROID;
    std::string IOS;
  };

  /// The network's public test unit IDs, one per format.
  static constexpr std::string_view kTestBannerId = "ca-app-pub-3940256099942544/6300978111";
  static constexpr std::string_view kTestInterstitialId = "ca-app-pub-3940256099942544/1033173712";
  static constexpr std::string_view kTestRewardedId = "ca-app-pub-3940256099942544/5224354917";
  static constexpr std::string_view kTestRewardedInterstitialId = "ca-app-pub-3940256099942544/5354046379";
  static constexpr std::string_view kTestAppOpenId = "ca-app-pub-3940256099942544/9257395921";

  // --- Fields, in declaration order -------------------------------------------------
  engine::Ref<FirebaseRemoteConfigHandler> _fireBaseRemoteConfigHandler;  ///< scene; no operation reads it
  /// The consent service (the world's `engine::AdConsent`), or nullptr when
  /// none is installed. Looked up at each use, never kept.
  engine::AdConsent* _consentController() const;
  engine::Signal<> FullScreenAd_Shown;         ///< raised when a full-screen ad starts showing
  engine::Signal<> FullScreenAd_Closed;        ///< raised when a full-screen ad closed or failed to show
  bool _UseMediation = true;                   ///< not read
  bool _UseRemoteConfig = false;               ///< with _TestMode off: start-up stops after one log line
  std::string adjustAdid;                      ///< not read
  bool _TestMode = true;                       ///< the network's test unit IDs instead of the configured ones
  bool StopShowingAdsOnLowEndDevices = false;  ///< turns the low-memory rule on
  std::int32_t minRamSize_GB = 1;              ///< the low-memory threshold, in gigabytes
  float deviceRam = 0.0f;                      ///< the device's memory in MB, measured at start-up
  bool lowRam = false;                         ///< set by the low-memory rule: every ad operation is off
  std::map<std::string, std::any> tempdict;    ///< not read
  float _VideoAdsSoundVolume = 0.5f;           ///< not read
  /// SDK initialisation, one for the whole program: no value = not asked
  /// (or failed), false = asked, true = done.
  static inline std::optional<bool> _isInitialized;
  std::vector<std::unique_ptr<engine::BannerView>> _bannerViews;  ///< per banner slot: its view, or none
  std::vector<bool> _bannerLoaded;                                ///< per banner slot: its view has an ad
  std::vector<bool> _bannerShowing;                               ///< per banner slot: wanted on screen
  std::vector<bool> _bannerShowingForAllADs;                      ///< per banner slot: hidden only for a full-screen ad
  std::vector<std::string> _BannerAdId;                           ///< per banner slot: the unit ID in use
  std::vector<_bannerAd> _BannerAdUnit;                           ///< scene: the banner units
  std::vector<std::unique_ptr<engine::InterstitialAd>> _interstitialAd;  ///< per slot: a loaded ad, or none
  std::vector<std::string> InterstitialAdId;                             ///< per slot: the unit ID in use
  bool isShowingInterstitial = false;                                    ///< an interstitial is in front
  std::vector<_InterstitialAd> _InterstitialAdUnit;                      ///< scene: the interstitial units
  std::vector<std::unique_ptr<engine::RewardedAd>> _rewardedAd;          ///< per slot: a loaded ad, or none
  std::vector<std::string> RewardedAdId;                                 ///< per slot: the unit ID in use
  bool isShowingRewarded = false;                                        ///< a rewarded ad is in front
  std::vector<_RewardedAd> _RewardedAdUnit;                              ///< scene: the rewarded units
  std::vector<std::unique_ptr<engine::RewardedInterstitialAd>> _rewardedInterstitialAd;  ///< per slot
  std::vector<std::string> RewardedInterstitialAdId;               ///< per slot: the unit ID in use
  bool isShowingRewardedInterstitial = false;                      ///< a rewarded interstitial is in front
  std::vector<_RewardedInterstitalAd> _RewardedInterstitalAdUnit;  ///< scene: the rewarded-interstitial units
  std::chrono::seconds TIMEOUT = std::chrono::hours(4);            ///< how long a loaded app-open ad may show
  /// Expiry of the held app-open ad; the earliest time until one has loaded.
  std::chrono::system_clock::time_point _expireTime = std::chrono::system_clock::time_point::min();
  std::unique_ptr<engine::AppOpenAd> _appOpenAd;  ///< the held app-open ad, or none
  std::string _AppOpenAdId;                       ///< the app-open unit ID in use
  bool isShowingAppopen = false;                  ///< an app-open ad is in front
  bool CanShowAppOpen = true;                     ///< master switch of app-open ads
  bool CanShowAppOpenAtStartup = false;           ///< show the first one once loaded, within the start-up window
  std::int32_t SecondsLimitToShowAppOpen = 3;     ///< the start-up window, in game seconds
  _appOpen _AppOpenAdUnit;                        ///< scene: the app-open unit

  // --- Engine hooks ---------------------------------------------------------------
  /// Start-up: the SDK options, then (unless remote configuration stops it)
  /// the ID lists, the low-memory rule, consent and initialisation.
  void start() override;
  /// Lets go of the ads destroyed during the frame.
  void late_update() override;
  /// Unsubscribes from the SDK's app-state notification.
  void on_destroy() override;

  // --- Start-up -----------------------------------------------------------------------
  void StartStuff();                        ///< the five ID lists, then the StartSecond sequence
  void InitiliazeStuff();                   ///< the low-memory rule, then consent
  void Start_UserConsent();                 ///< initialises at once if consent is stored, and gathers it
  void InitializeGoogleMobileAdsConsent();  ///< gathers consent, then initialises whatever the outcome
  void InitializeGoogleMobileAds();         ///< initialises the SDK once (again after a failure)
  void Start_Banner();
  void Start_Interstitial();
  void Start_Rewarded();
  void Start_RewardedInterstitial();
  void Start_AppOpen();
  /// Loads every full-screen unit, 2 game seconds apart (interstitials, then
  /// rewarded, then rewarded interstitials).
  engine::Sequence InitiliazeAdUnits();
  /// Closes the start-up window of app-open ads after SecondsLimitToShowAppOpen.
  engine::Sequence StartSecond();

  // --- What all formats share ------------------------------------------------------------
  /// Writes `_string` to the log while the facade's DebugMode is on; the
  /// same line either way (`errorLog` marks failure paths).
  void PrintStatus(const std::string& _string, bool errorLog = false);
  /// True while an app-open, interstitial, rewarded or rewarded-interstitial ad is in front.
  bool AnyFullScreenAdShowing() const;
  bool AnyFullScreenAdShowing_Admob() const { return AnyFullScreenAdShowing(); }
  /// Logs "Import Firebase RemoteConfig" with remote configuration on and
  /// test mode off. Nothing calls it.
  void RemoteConfigUpdate();
  /// Writes "Import Firebase RemoteConfig" to the error log. Nothing calls it.
  void JsonDataUpdate();

  // --- Banners ---------------------------------------------------------------------------
  void Show_BannerAd(int index);  ///< shows the slot's banner, loading it first if needed
  bool CanShowBanner(int index);  ///< logs why it answers as it does
  bool CanHideBanner(int index);
  void Hide_BannerAd(int index);        ///< hides it and forgets that it was wanted
  void Hide_BannerAdForADs(int index);  ///< hides it for a full-screen ad
  void HideActiveBanners();             ///< hides and remembers every banner on screen
  void ShowActiveBanners();             ///< brings them back after 0.5 s of real time
  engine::Sequence ShowActiveBanners_Co();
  void LoadAndShow_BannerAd(int index);  ///< creates the slot's view afresh and loads it
  void Destroy_BannerAd(int index);      ///< destroys the slot's view and clears its flags

  // --- Interstitials ----------------------------------------------------------------------
  void RequestAndLoadInterstitialAd(int index);  ///< destroys what the slot holds and loads anew
  void ShowInterstitialAd(int index);            ///< shows the slot's ad if ready, else loads
  void DestroyInterstitialAd(int index);

  // --- Rewarded and rewarded interstitials -------------------------------------------------
  void RequestAndLoadRewardedAd(int index);
  /// Shows the slot's ad if ready (`_reward` runs when it is earned), else
  /// runs `_failed` and loads.
  void ShowRewardedAd(int index, Action _reward, Action _failed);
  void DestroyRewardedlAd(int index);
  void RequestAndLoadRewarded_InterstitalAd(int index);
  void ShowRewardedInterstitalAd(int index, Action _reward, Action _failed);
  void DestroyRewarded_InterstitalAd(int index);

  // --- App-open ads --------------------------------------------------------------------------
  void LoadAppOpenAd();
  void ShowAppOpenAdIfAvailable();
  /// Shows the held ad 0.3 s of real time after the backdrop came up.
  engine::Sequence AppOpenAdShow_Co();
  void DestroyAppOpenAd();
  /// The SDK's app-state notification: a return to the foreground shows an
  /// app-open ad if one is usable.
  void OnAppStateChanged(engine::AppState state);
  void RegisterEventHandlers(engine::AppOpenAd& ad);

 private:
  /// The formats, for what they report to analytics.
  enum class Format { banner, interstitial, rewarded, rewarded_interstitial, app_open };

  engine::MobileAds* sdk() const;
  /// Ends `ad` through the SDK and keeps it until the end of the frame.
  template <class Ad>
  void retire(std::unique_ptr<Ad>& ad);
  /// Raises a notification if anyone listens.
  static void raise(const engine::Signal<>& notification);
  bool in_bounds(int index, std::size_t size) const { return index >= 0 && static_cast<std::size_t>(index) < size; }

  // Analytics (admob_ad_reports.cpp).
  void ReportRevenue(Format format, const std::string& unit_id, const engine::AdValue& value);
  void ReportBannerShow(const std::string& unit_id);
  void ReportRewardedInterstitialShow(const std::string& unit_id);

  std::vector<std::unique_ptr<engine::FullScreenAd>> retired_ads_;
  std::vector<std::unique_ptr<engine::BannerView>> retired_banners_;
  bool banner_ids_built_ = false;  // _BannerAdId exists (the ID lists were built)
  std::optional<std::uint64_t> app_state_subscription_;
};

template <class Ad>
void AdmobManager::retire(std::unique_ptr<Ad>& ad) {
  if (!ad) return;
  ad->destroy();
  if constexpr (std::is_base_of_v<engine::BannerView, Ad>) {
    retired_banners_.push_back(std::move(ad));
  } else {
    retired_ads_.push_back(std::move(ad));
  }
}
