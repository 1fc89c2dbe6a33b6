#include "app/backends.h"

#include "platform/audio.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace app {

bool install_backends(engine::World& world, const BackendOptions& options) {
  world.install(std::make_unique<engine::ParticleSystem>(world));
  world.install(std::make_unique<engine::AudioSystem>(world));
  world.install(std::make_unique<engine::Renderer>(world));
  engine::install_local_analytics(world, options.analytics);
  world.install(std::make_unique<engine::Ui>(world));
  return true;
}

}  // namespace app
