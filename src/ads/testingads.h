// Testingads: the operations an ad test screen's buttons call, each through
// the ad facade AdsController::Instance (which lives for the whole run; an
// operation does nothing without it). A banner index outside the facade's
// slots is the facade's concern.
#pragma once

#include "platform/scene.h"

class Testingads : public engine::Component {
 public:
  void ShowBanner(int index);     ///< the facade's ShowBannerAd_Admob
  void HideBanner(int index);     ///< the facade's HideBannerAd_Admob
  void DestroyBanner(int index);  ///< the facade's DestroyBanner_Admob
  /// The second network's interstitial (ShowInterstitialAd_Max), which is
  /// absent: only its "missing" line in the facade's log, no ad.
  void ShowInterStitial();
  /// A rewarded ad from slot 0 (ShowRewardedAd_Admob) with REWARD as its
  /// reward and no failure callback.
  void ShowRewarded();
  /// Writes "REWARDED" to the log at information level.
  void REWARD();
};
