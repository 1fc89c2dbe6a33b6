/*
 * Adds the bike as a ready resource, but levels through a loader given the world.
 */
#include "content/resources.h"

#include "content/bike.h"
#include "content/level_builder.h"

namespace content {

void register_resources(engine::World& world) {
  world.resources().add(bike_template());
  world.resources().add_loader(level_loader(world));
}

}  // namespace content
