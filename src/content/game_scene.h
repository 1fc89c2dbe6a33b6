// The "Game" scene: the game manager with every screen of the canvas, the
// ride camera, the sun, the scenery of the three modes, the victory effects,
// the music and the sound effects. The scenery and the screens are built by
// game_scenery.h and game_screens.h; this puts them together.
#pragma once

#include "platform/scene.h"

namespace content {

/// Builds the Game scene into `scene` (called by the scene list).
void build_game_scene(engine::Scene& scene);

}  // namespace content
