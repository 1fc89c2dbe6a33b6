// Riding without the menus: `--level N` builds what the first scene would
// (the ad facade, the analytics start-up), opens the Game scene and starts
// level N in its mode; `--autopilot` lets the demo rider ride.
#pragma once

#include "content/scenes.h"
#include "platform/world.h"

namespace app {

/// The Game scene with level `number` loading (mode 1, 2 or 3 by its number);
/// the lasting objects are made with `settings` at once, and the Game scene
/// loads at the end of the first frame. On a first run, whose ad consent is
/// not answered yet, the Game scene waits for the answer (the consent panel,
/// or --consent) and loads at the end of the frame that hears it: the game
/// asks for its start-up banners as it starts, and a banner asked for before
/// consent gets no ad and is not asked for again.
void start_level(engine::World& world, int number, const content::SceneSettings& settings = {});

/// A demo rider that drives whatever bike is current, for the whole run.
void add_autopilot(engine::World& world);

}  // namespace app
