// The advertising objects of the app's first scene: the ad facade with its
// ad-network manager, the units the game shows, and the facade's screen
// (the black backdrop under full-screen ads and the loading countdown).
#pragma once

#include "platform/scene.h"

namespace content {

/// What the command line decides about the ads.
struct AdSettings {
  bool debug_mode = false;  ///< the advertising log is written (--ads-debug)
};

/// Adds, at the scene's root (kept across scene loads by the facade):
///   "AdsController"  AdsController (TestMode on)
///     "AdmobManager"  AdmobManager: banner slots 0 (bottom centre, between
///                     the ride's controls), 1 (top left) and 2 (top right),
///                     all 320 x 50; one unit each of interstitial,
///                     rewarded and rewarded interstitial; the app-open
///                     unit, shown on a return to the game
///     "MaxMediation"  MaxMediation, MintegralRoas (placeholders)
///     "AdsCanvas"     a canvas above the game's, below the ad network's:
///       "BlackBackgroundImage"  full-screen black, hidden
///       "Timer_Panel"           the loading countdown, hidden:
///         "BackGround", "Box/CountdownDisplay"
void add_ad_objects(engine::Scene& scene, const AdSettings& settings = {});

/// Sort order of the facade's canvas: over the game's screens (0), under the
/// ad network's own canvas.
inline constexpr int kAdsCanvasSortOrder = 90;

}  // namespace content
