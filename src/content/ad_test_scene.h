// The ad test screen (`moto-ridge --ad-test`): every ad format at the press
// of a button, so a person can try each one by hand. One scene, "AdTest",
// with the lasting objects of the first scene (the ad facade and its
// manager with the game's own units, the analytics start-up) and a canvas:
//
//   Canvas
//     Testingads            Testingads: what most buttons call
//     ShowBanner0..2, HideBanner0..2, DestroyBanner0..2
//                           the banner slots (0 bottom centre, 1 top left,
//                           2 top right), through Testingads
//     ShowInterStitial      Testingads: the absent second network's
//                           interstitial (only its log line)
//     ShowInterstitialAd_Admob       the facade: an interstitial
//     ShowRewarded          Testingads: a rewarded ad; "REWARDED" is logged
//                           when it is earned
//     Test_ShowRewardInter_Admob     the facade: a rewarded interstitial
//     Test_ShowRewardLoading_Admob   the facade: the countdown, then a rewarded ad
//     ShowAppOpenAdIfAvailable       the manager: an app-open ad now (also
//                                    shown when the window comes back)
//     RewardButton          RewardReadyCheck: on once a rewarded ad has
//                           loaded; calls Testingads' ShowRewarded
//     AdStatus, RewardsEarned        what is loaded, and the rewards so far
//
// The advertising log is on (as with --ads-debug).
#pragma once

#include "content/scenes.h"
#include "platform/scene.h"

namespace content {

/// The scene of the ad test screen, built with `settings` (its ad log is on
/// whatever they say).
engine::SceneDefinition ad_test_scene(const SceneSettings& settings = {});

}  // namespace content
