#include "platform/windowed/windowed_backends.h"

#include "platform/audio.h"
#include "platform/openal/openal_audio.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/sim_ads/install.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace engine {

bool install_windowed_backends(World& world, const WindowedBackendOptions& options) {
  // The window comes first: it is destroyed last, after the renderer that
  // draws with its GL context. The rest in the headless backends' order.
  auto opened = SdlWindow::open(world, options.window);
  if (!opened) return false;
  Window& window = world.install_service<Window>(std::move(opened));
  world.install_service<PhysicsWorld>(make_bullet_physics(world));
  world.install_service<ParticleSystem>(std::make_unique<ParticleSystem>(world));
  world.install_service<AudioSystem>(open_audio(world));
  auto renderer = GlRenderer::create(world, window, options.renderer);
  if (!renderer) return false;
  world.install_service<Renderer>(std::move(renderer));
  install_local_analytics(world, options.analytics);
  world.install_service<Ui>(std::make_unique<Ui>(world));
  // The ad network after the UI: it hears the frame's keys after the UI
  // and keeps them from the game while a full-screen ad is up.
  ConsentSettings consent;
  consent.answer = options.consent;
  install_sim_ads(world, options.ads, consent);
  return true;
}

}  // namespace engine
