// Chooses the backends of a world from the game's options: the headless ones
// (platform/headless/) or those of a real window (platform/windowed/).
#pragma once

#include "platform/local_analytics/local_analytics.h"
#include "platform/sim_ads/sim_ads_settings.h"
#include "platform/world.h"

#include <filesystem>
#include <optional>

namespace app {

struct BackendOptions {
  bool headless = true;
  bool fullscreen = false;                     ///< windowed runs: desktop-sized fullscreen
  bool gles = false;                           ///< windowed runs: OpenGL ES 3.0 instead of OpenGL 3.3 core
  bool vsync = true;                           ///< windowed runs: present waits for the display
  engine::LocalAnalyticsSettings analytics{};  ///< how the local analytics services behave
  engine::SimAdsSettings ads{};                ///< how the simulated ad network behaves
  /// How the ad consent question is answered when nothing is stored; none:
  /// the panel asks in a window, headless runs accept.
  std::optional<engine::ConsentAnswer> consent{};
  bool count_pixels = false;  ///< benchmarks: the renderer counts each pass's pixels (slower)
};

/// Installs the facilities into `world` in frame order. Returns false (with
/// a log line) if a real backend could not start.
bool install_backends(engine::World& world, const BackendOptions& options);

}  // namespace app
