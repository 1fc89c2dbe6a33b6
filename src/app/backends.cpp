#include "app/backends.h"

#include "platform/audio.h"
#include "platform/particles.h"
#include "platform/render.h"

namespace app {

bool install_backends(engine::World& world, const BackendOptions& options) {
  world.install(std::make_unique<engine::ParticleSystem>(world));
  world.install(std::make_unique<engine::AudioSystem>(world));
  world.install(std::make_unique<engine::Renderer>(world));
  engine::install_local_analytics(world, options.analytics);
  return true;
}

}  // namespace app
