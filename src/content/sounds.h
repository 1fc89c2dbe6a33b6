// Engine sounds made in code: seamless loops of a single-cylinder stunt
// bike, meant to be played looping and pitched up with the revs.
#pragma once

#include "platform/audio.h"

namespace content::sounds {

/// A low, lumpy idle: 21 firings a second over a rumble. One second long,
/// 22050 Hz mono; the same clip every call.
engine::ClipRef engine_idle();
/// A throatier open-throttle loop: 42 firings a second, harder and
/// brighter. One second long, 22050 Hz mono; the same clip every call.
engine::ClipRef engine_throttle();

}  // namespace content::sounds
