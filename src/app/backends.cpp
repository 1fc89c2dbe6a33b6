/*
 * Translates BackendOptions into the settings of whichever installer the headless flag selects.
 */
#include "app/backends.h"

#include "platform/headless/headless_backends.h"
#include "platform/windowed/windowed_backends.h"

namespace app {

bool install_backends(engine::World& world, const BackendOptions& options) {
  if (options.headless) {
    // The window options and count_pixels are not passed on here, and an unset consent becomes
    // accept where a window would ask.
    engine::install_headless_backends(
        world, engine::HeadlessBackendOptions{.analytics = options.analytics,
                                              .ads = options.ads,
                                              .consent = options.consent.value_or(engine::ConsentAnswer::accept)});
    return true;
  }
  // Only this path can report failure: the installer's own result goes back to the caller.
  return engine::install_windowed_backends(
      world, engine::WindowedBackendOptions{
                 .window = {.fullscreen = options.fullscreen, .gles = options.gles, .vsync = options.vsync},
                 .renderer = {.count_pixels = options.count_pixels},
                 .analytics = options.analytics,
                 .ads = options.ads,
                 .consent = options.consent.value_or(engine::ConsentAnswer::ask)});
}

}  // namespace app
