#include "platform/headless/headless_backends.h"

#include "platform/audio.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/sim_ads/install.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace engine {

void install_headless_backends(World& world, const HeadlessBackendOptions& options) {
  // The same order as in a window (less the window itself), so a headless
  // frame runs its systems as a windowed one does.
  world.install_service<PhysicsWorld>(make_bullet_physics(world));
  world.install_service<ParticleSystem>(std::make_unique<ParticleSystem>(world));
  world.install_service<AudioSystem>(std::make_unique<AudioSystem>(world));
  world.install_service<Renderer>(std::make_unique<Renderer>(world));
  install_local_analytics(world, options.analytics);
  world.install_service<Ui>(std::make_unique<Ui>(world));
  // The ad network after the UI: it hears the frame's keys after the UI
  // and keeps them from the game while a full-screen ad is up.
  ConsentSettings consent;
  consent.answer = options.consent;
  install_sim_ads(world, options.ads, consent);
}

}  // namespace engine
