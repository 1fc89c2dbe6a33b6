// Registers the game's resources with a world: the bike template "MotoCS"
// and the level files ("Level" + number, read from resources/levels/).
#pragma once

#include "platform/world.h"

namespace content {

void register_resources(engine::World& world);

}  // namespace content
