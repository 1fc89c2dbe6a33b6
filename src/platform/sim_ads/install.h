// Putting the simulated ad network and its consent service into a world.
#pragma once

#include "platform/sim_ads/sim_ads_settings.h"

namespace engine {

class World;

/// Installs the simulated network (found as `MobileAds`, and as `SimAds` by
/// tools and tests) and the consent service (as `AdConsent` and
/// `SimConsent`), with the frame hooks that run them. Install after the UI:
/// the hooks must hear each frame's pointers and keys after it. The
/// window's focus and minimise events, if there is a window, become the
/// network's app state (background, foreground).
void install_sim_ads(World& world, const SimAdsSettings& ads = {}, const ConsentSettings& consent = {});

}  // namespace engine
