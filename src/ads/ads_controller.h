// AdsController: the one object through which the game asks for ads. It
// stands between the game and the ad-network manager AdmobManager:
//
//   - it routes banner, interstitial, rewarded and rewarded-interstitial
//     requests to the manager, showing at once when the slot's ad can be
//     shown and loading for a later request otherwise;
//   - it keeps the stored ads-removed state ("AdsRemoved" = 1), which drops
//     banner and interstitial requests (rewarded ones still go through);
//   - while a full-screen ad is up it hides the banners on screen and shows
//     a black backdrop, and afterwards brings both back;
//   - it runs an optional loading countdown before an interstitial or a
//     rewarded ad;
//   - it keeps the operations of a second ad network that is not part of
//     the game (each only logs that it is missing), test operations for a
//     test screen, and the debug switch of the advertising log.
//
// One facade lives for the whole run: the first one marks its object to
// survive scene loads and becomes Instance; a later one destroys its own
// object. The scene sets the fields marked "scene" (content/ad_objects.cpp);
// the manager must be set before the facade's creation hook runs, which
// copies TestMode into it before the manager's own start-up.
#pragma once

#include "ads/admob_manager.h"
#include "ads/max_mediation.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/ui.h"

#include <functional>
#include <string>

class AdsController : public engine::Component {
 public:
  /// A reward or failure callback; either may be empty. The caller owns what
  /// it captures.
  using Action = std::function<void()>;

  /// The loading countdown's settings and screen (a record of the facade).
  struct _loadingAdStuff {
    engine::ObjectRef _Timer_Panel;                 ///< scene: the countdown panel
    engine::ObjectRef _BackGround;                  ///< scene: shown with the panel when ShowBackground
    engine::Ref<engine::UiText> _CountdownDisplay;  ///< scene: the remaining whole seconds
    int _CountdownTime = 5;                         ///< seconds of real time
    bool ShowWhenLoaded = false;                    ///< end early once the slot holds an ad
    bool ShowBackground = true;                     ///< show _BackGround during the countdown
    bool PauseTimeScale = true;                     ///< game time stands still during the countdown
  };

  // --- Fields, in declaration order -----------------------------------------------
  static inline engine::Ref<AdsController> Instance;  ///< the one live facade; set at creation
  bool TestMode = true;                               ///< scene: copied into the manager's _TestMode at creation
  bool DebugMode = false;                             ///< scene: PrintStatus (here and in the manager) writes
  engine::Ref<AdmobManager> _admobManager;            ///< scene: does all the work
  engine::Ref<MaxMediation> _maxMediation;            ///< scene: placeholder; not read
  _loadingAdStuff _LoadingAdStuff;                    ///< scene: the loading countdown
  bool _adsRemoved = false;                           ///< read at creation from the store key "AdsRemoved"
  engine::ObjectRef BlackBackgroundImage;             ///< scene: full-screen black, up while a full-screen ad is

  // --- Engine hooks -------------------------------------------------------------------
  /// Becomes Instance (or removes its object), copies TestMode into the
  /// manager, reads "AdsRemoved".
  void awake() override;
  /// Subscribes the full-screen hooks to the manager's notifications.
  void on_enable() override;
  /// Hides the countdown panel.
  void start() override;

  // --- AdMob family ---------------------------------------------------------------------
  void ShowBanner_Admob(int index);     ///< unless ads are removed: the manager's Show_BannerAd
  void HideBanner_Admob(int index);     ///< unless ads are removed: the manager's Hide_BannerAd
  void DestroyBanner_Admob(int index);  ///< unless ads are removed: the manager's Destroy_BannerAd
  void ShowBannerAd_Admob(int index) { ShowBanner_Admob(index); }
  void HideBannerAd_Admob(int index) { HideBanner_Admob(index); }
  void HideAllBanners_Admob();  ///< HideBanner_Admob for every banner slot
  /// Shows the slot's interstitial if it can be shown, else loads one for a
  /// later request. Nothing while ads are removed.
  void ShowInterstitial_Admob(int index);
  void ShowInterstitialAd_Admob() { ShowInterstitial_Admob(0); }
  /// The countdown, then the interstitial if one is ready.
  void ShowInterstitial_Loading_Admob(int index);
  void ShowInterstitialAd_Loading_Admob() { ShowInterstitial_Loading_Admob(0); }
  /// A rewarded ad, else a ready rewarded interstitial, else `_failed` at once
  /// (and a rewarded interstitial is loaded).
  void ShowRewardedAd_Admob(int index, Action _reward, Action _failed);
  void ShowRewardedAd_Admob(Action _reward) { ShowRewardedAd_Admob(0, std::move(_reward), nullptr); }
  void ShowRewardedAd_Admob(Action _reward, Action _failed) {
    ShowRewardedAd_Admob(0, std::move(_reward), std::move(_failed));
  }
  /// The countdown, then ShowRewardedAd_Admob.
  void ShowRewarded_Loading_Admob(int index, Action _reward, Action _failed);
  void ShowRewardedAd_Loading_Admob(Action _reward) { ShowRewarded_Loading_Admob(0, std::move(_reward), nullptr); }
  void ShowRewardedAd_Loading_Admob(Action _reward, Action _failed) {
    ShowRewarded_Loading_Admob(0, std::move(_reward), std::move(_failed));
  }
  void ShowRewardedInterstitialAd_Admob(int index, Action _reward, Action _failed);
  void ShowRewardedInterstitialAd_Admob(Action _reward) {
    ShowRewardedInterstitialAd_Admob(0, std::move(_reward), nullptr);
  }
  void ShowRewardedInterstitialAd_Admob(Action _reward, Action _failed) {
    ShowRewardedInterstitialAd_Admob(0, std::move(_reward), std::move(_failed));
  }

  // --- All-networks family (only AdMob behind it) ---------------------------------------------
  void HideAllBanners_ALL();
  void ShowInterstitialAd_All();  ///< slot 0: shows if ready, else loads; ads-removed is not consulted
  void ShowRewardedAd_All(Action reward, Action failed) {
    ShowRewardedAd_Admob(0, std::move(reward), std::move(failed));
  }
  void ShowRewardedInterstitialAd_All(Action reward, Action failed) {
    ShowRewardedInterstitialAd_Admob(0, std::move(reward), std::move(failed));
  }
  void ShowInterstitialAd_Loading_All();
  void ShowRewardedAd_Loading_All(Action _reward, Action _failed);
  void ShowRewardedInterstitialAd_Loading_All(int index, Action _reward, Action _failed);

  // --- Second-network family (absent: each only logs that it is missing) -----------------------
  void ShowBanner_Max(int index);
  void HideBanner_Max(int index);
  void DestroyBanner_Max(int index);
  void ShowInterstitialAd_Max(int index);
  void ShowInterstitialAd_Loading_Max(int index);
  void ShowRewardedAd_Max(int index, Action _reward, Action _failed);
  void ShowRewardedAd_Loading_Max(int index, Action _reward, Action _failed);
  void ShowRewardedInterstitialAd_Max(int index, Action _reward, Action _failed);
  void HideAllBanners_Max();
  void ShowBannerAd_Max(int index) { ShowBanner_Max(index); }
  void HideBannerAd_Max(int index) { HideBanner_Max(index); }
  void ShowInterstitialAd_Max() { ShowInterstitialAd_Max(0); }
  void ShowInterstitialAd_Loading_Max() { ShowInterstitialAd_Loading_Max(0); }
  void ShowRewardedAd_Max(Action _reward) { ShowRewardedAd_Max(0, std::move(_reward), nullptr); }
  void ShowRewardedAd_Max(Action _reward, Action _failed) {
    ShowRewardedAd_Max(0, std::move(_reward), std::move(_failed));
  }
  void ShowRewardedAd_Loading_Max(Action _reward, Action _failed) {
    ShowRewardedAd_Loading_Max(0, std::move(_reward), std::move(_failed));
  }
  void ShowRewardedInterstitialAd_Max(Action _reward) {
    ShowRewardedInterstitialAd_Max(0, std::move(_reward), nullptr);
  }
  void ShowRewardedInterstitialAd_Max(Action _reward, Action _failed) {
    ShowRewardedInterstitialAd_Max(0, std::move(_reward), std::move(_failed));
  }
  void ShowDebugger_Max() {}

  // --- Full-screen hooks (on the manager's notifications) ----------------------------------
  void HideActiveBanners_All();  ///< hides the banners on screen, then shows the backdrop
  void ShowActiveBanners_All();  ///< brings the banners back (after 0.5 s), then hides the backdrop

  // --- Test operations (targets for the buttons of a test screen) -----------------------------
  void Test_Reward();
  void Test_Reward_Max();
  void Test_Reward_All();
  void Test_ShowReward_Admob();
  void Test_ShowRewardLoading_Admob();
  void Test_ShowRewardInter_Admob();
  void Test_ShowReward_Max();
  void Test_ShowRewardedAd_Loading_Max();
  void Test_ShowRewardedInsterstitialAd_Max();
  void Test_ShowReward_All();
  void Test_ShowRewardedAd_Loading_All();
  void Test_ShowRewardedInsterstitialAd_All();
  void scenechange();  ///< loads the scene at position 1 of the scene list

  /// Writes `_string` to the log while DebugMode is on (`errorLog` is not used).
  void PrintStatus(const std::string& _string, bool errorLog = false);

  // --- Timed sequences ---------------------------------------------------------------------
  /// The interstitial countdown; ends by showing the slot's ad if it can be shown.
  engine::Sequence Countdown_Admob(int index);
  /// The rewarded countdown; ends with ShowRewardedAd_Admob.
  engine::Sequence Countdown_Admob(int index, Action _reward, Action _failed);

 private:
  /// The countdown's first step: panel, background, time scale.
  void BeginCountdown();
  /// Its last: "0", panel hidden, time scale 1.
  void EndCountdown();
  void ShowCountdown(double seconds);
  /// A test of a slot: it holds an ad, and (with `ready`) the SDK says it can be shown.
  template <class Ad>
  static bool Holds(const std::vector<std::unique_ptr<Ad>>& slots, int index, bool ready);
};
