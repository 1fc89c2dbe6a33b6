// The Game scene's canvas: every screen of the game manager, in the order
// that game_flow/screens.h gives them (building checks it), with their
// buttons bound to the manager's operations, and the template of one
// level-select button.
#pragma once

#include "platform/scene.h"

class MenuManager;

namespace content {

/// Builds the canvas "Canvas" with every screen into `scene` and sets the
/// manager's screen, label and button fields. The buttons reach `manager`
/// through its handle, so a button that outlives it does nothing.
void build_canvas(engine::Scene& scene, MenuManager& manager);

/// The template of one level-select button.
engine::ObjectTemplate level_button_template();

}  // namespace content
