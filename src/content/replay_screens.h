// The screens of replays: the screen shown while a replay is watched (its
// timer and a way back), the win screen's WATCH button, and the settings'
// ghost switch. Each is added to a screen the canvas already has, so the
// screens' own layout stays theirs.
#pragma once

#include "content/ui_builder.h"
#include "platform/scene.h"

class MenuManager;

namespace content {

/// The screen of a watched replay, as the canvas's last child (hidden).
engine::Object& build_replay_screen(engine::Object& canvas, const ui::Skin& skin, MenuManager& manager);

/// WATCH in the win screen's panel `box`, at `position` from the top centre
/// and of `size` (UI pixels): the ride just finished, again.
void add_watch_button(engine::Object& box, const ui::Skin& skin, MenuManager& manager, engine::Vec2 position,
                      engine::Vec2 size);

/// The ghost switch on the settings' panel `box`.
void add_ghost_switch(engine::Object& box, const ui::Skin& skin, MenuManager& manager);

}  // namespace content
