// The on-screen drive controls, laid out for two thumbs: lean back and lean
// forward at the bottom left, brake and throttle at the bottom right with
// jump just above them. Everything stays in the bottom fifth of the screen,
// below the ground the bike rides on, and the bottom centre between the two
// groups is left free (a banner goes there). The game's ride screen and the
// test course's preview share them.
//
// Each button shows pressed while its control is held by any means: a
// pointer or finger on it, the keys, the gamepad, or the demo rider. The
// buttons are see-through, so the course shows through them, and they fade
// out once the ride is over (a finish or a crash).
#pragma once

#include "content/ui_builder.h"

#include <functional>

namespace content {

/// What one held button does when it goes down and when it comes up.
struct HoldBinding {
  std::function<void()> press;
  std::function<void()> release;
};

struct RideButtonBindings {
  HoldBinding left;        ///< lean back ("Left")
  HoldBinding right;       ///< lean forward ("Right")
  HoldBinding brake;       ///< "Brake"
  HoldBinding accelerate;  ///< "Accelerate"
  HoldBinding jump;        ///< "Jump"
};

/// Adds the five buttons under `parent` (a full-screen UI object), which
/// also gets the fade that hides them when the ride is over.
void build_ride_buttons(engine::Object& parent, const ui::Skin& skin, const RideButtonBindings& bindings);

}  // namespace content
