#include "app/backends.h"

#include "platform/audio.h"
#include "platform/gl/gl_renderer.h"
#include "platform/headless/headless_backends.h"
#include "platform/openal/openal_audio.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sim_ads/install.h"
#include "platform/ui.h"
#include "platform/window.h"

namespace app {

bool install_backends(engine::World& world, const BackendOptions& options) {
  if (options.headless) {
    engine::install_headless_backends(
        world, engine::HeadlessBackendOptions{.analytics = options.analytics,
                                              .ads = options.ads,
                                              .consent = options.consent.value_or(engine::ConsentAnswer::accept)});
    return true;
  }
  // The window comes first: it is destroyed last, after the renderer that
  // draws with its GL context. The rest in the headless backends' order.
  auto opened = engine::SdlWindow::open(
      world, engine::WindowSettings{.fullscreen = options.fullscreen, .gles = options.gles, .vsync = options.vsync});
  if (!opened) return false;
  engine::Window& window = world.install_service<engine::Window>(std::move(opened));
  world.install_service<engine::PhysicsWorld>(engine::make_bullet_physics(world));
  world.install_service<engine::ParticleSystem>(std::make_unique<engine::ParticleSystem>(world));
  world.install_service<engine::AudioSystem>(engine::open_audio(world));
  auto renderer = engine::GlRenderer::create(world, window, {.count_pixels = options.count_pixels});
  if (!renderer) return false;
  world.install_service<engine::Renderer>(std::move(renderer));
  engine::install_local_analytics(world, options.analytics);
  world.install_service<engine::Ui>(std::make_unique<engine::Ui>(world));
  // The ad network after the UI: it hears the frame's keys after the UI
  // and keeps them from the game while a full-screen ad is up.
  engine::ConsentSettings consent;
  consent.answer = options.consent.value_or(engine::ConsentAnswer::ask);
  engine::install_sim_ads(world, options.ads, consent);
  return true;
}

}  // namespace app
