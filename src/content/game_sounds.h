// The menu and ride sounds, synthesised in code: the button click (also the
// count-down tick), the "GO" horn, the crash, the win fanfare, and the
// looping menu music.
#pragma once

#include "platform/audio.h"

namespace content::sounds {

engine::ClipRef button_click();
engine::ClipRef countdown_go();
engine::ClipRef crash();
engine::ClipRef win_fanfare();
/// A 16-second loop of upbeat music (bass, lead, drums).
engine::ClipRef menu_music();

}  // namespace content::sounds
