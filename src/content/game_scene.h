// The "Game" scene: the game manager with every screen of the canvas, the
// ride camera, the sun, the scenery of the three modes, the victory effects,
// the music and the sound effects.
#pragma once

#include "platform/scene.h"

namespace content {

/// Builds the Game scene into `scene` (called by the scene list).
void build_game_scene(engine::Scene& scene);

/// The template of one level-select button.
engine::ObjectTemplate level_button_template();

}  // namespace content
