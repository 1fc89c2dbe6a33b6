// The on-screen drive controls, laid out for two thumbs: lean back and lean
// forward on the left, brake and throttle on the right, jump above them.
// The game's ride screen and the test course's preview share them.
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

/// Adds the five buttons under `parent` (a full-screen UI object).
void build_ride_buttons(engine::Object& parent, const ui::Skin& skin, const RideButtonBindings& bindings);

}  // namespace content
