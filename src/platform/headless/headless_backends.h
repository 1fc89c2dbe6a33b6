// The backends of a world without a window: Bullet physics, the particles,
// the null audio and renderer (they keep their state and play or draw
// nothing), the local analytics services, the UI and the simulated ad
// network with its consent service. The game runs on them with --headless,
// and the engine's and the game's tests run on them, so every behaviour of
// the game runs without a display or a sound device.
#pragma once

#include "platform/local_analytics/local_analytics.h"
#include "platform/sim_ads/sim_ads_settings.h"

namespace engine {

class World;

struct HeadlessBackendOptions {
  LocalAnalyticsSettings analytics{};  ///< how the local analytics services behave
  SimAdsSettings ads{};                ///< how the simulated ad network behaves
  /// How the ad consent question is answered when nothing is stored: nobody
  /// is there to be asked, so it is accepted unless told otherwise.
  ConsentAnswer consent = ConsentAnswer::accept;
};

/// Installs the headless backends into `world` in frame order, each as the
/// world's service of its kind; the world owns them. None can fail to start.
void install_headless_backends(World& world, const HeadlessBackendOptions& options = {});

}  // namespace engine
