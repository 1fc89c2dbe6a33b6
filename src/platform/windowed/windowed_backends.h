// The backends of a world in a real window: the SDL window, Bullet physics,
// the particles, OpenAL (or the null audio when no device opens), the GL
// renderer, the local analytics services, the UI and the simulated ad
// network with its consent service. The game runs on them unless
// --headless, and so do the window and screenshot tests.
#pragma once

#include "platform/gl/gl_renderer.h"
#include "platform/local_analytics/local_analytics.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sim_ads/sim_ads_settings.h"

namespace engine {

class World;

struct WindowedBackendOptions {
  WindowSettings window{};             ///< size, fullscreen, GL or GL ES, vsync
  GlRendererSettings renderer{};       ///< multisampling, shadows, pixel counts
  LocalAnalyticsSettings analytics{};  ///< how the local analytics services behave
  SimAdsSettings ads{};                ///< how the simulated ad network behaves
  /// How the ad consent question is answered when nothing is stored (ask:
  /// the consent panel asks the player).
  ConsentAnswer consent = ConsentAnswer::ask;
};

/// Installs the windowed backends into `world` in frame order, each as the
/// world's service of its kind; the world owns them. Returns false (with a
/// log line) if the window or the renderer could not start; what started
/// stays installed.
bool install_windowed_backends(World& world, const WindowedBackendOptions& options = {});

}  // namespace engine
