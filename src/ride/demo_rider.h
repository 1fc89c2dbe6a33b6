// DemoRider: rides the current bike by itself (the --autopilot option): full
// throttle, and leans to keep the frame level in the air and to stop a
// wheelie from flipping the bike or the nose from digging in on the ground.
#pragma once

#include "platform/scene.h"

class DemoRider : public engine::Component {
 public:
  float air_tolerance = 0.12f;     ///< radians off level before leaning in the air
  float wheelie_limit = 0.45f;     ///< radians nose-up allowed on the ground
  float nose_down_limit = 0.35f;   ///< radians nose-down allowed on the ground
  float look_ahead = 0.3f;         ///< seconds of spin to allow for

  void update() override;
};
