// DemoRider: rides the current bike by itself (the --autopilot option).
//
// It rides the way a steady player does, knowing nothing of the level but
// the ground under its wheels: full throttle all the way (the levels are
// laid out for a rider at full speed, so it never brakes); leaning to keep
// the frame level in the air, or in line with the ground it is about to
// land on so that both wheels touch down together; and on the ground
// leaning to stop a wheelie from flipping the bike or the nose from digging
// in.
//
// It drives Motorcycle_Controller::Instance while that bike is controllable
// and holds nothing across frames but its settings.
#pragma once

#include "platform/math.h"
#include "platform/scene.h"

#include <optional>

class DemoRider : public engine::Component {
 public:
  float air_tolerance = 0.12f;     ///< radians off the wanted pitch before leaning in the air
  float wheelie_limit = 0.45f;     ///< radians nose-up allowed on the ground
  float nose_down_limit = 0.35f;   ///< radians nose-down allowed on the ground
  float look_ahead = 0.3f;         ///< seconds of spin to allow for
  float landing_reach = 6.0f;      ///< metres below the bike within which it lines up with the ground
  float landing_max_pitch = 0.5f;  ///< radians: the steepest ground it lines up with

  void update() override;

  /// The top of the course at `x` (world metres, in the riding lane): the
  /// height of the first solid surface below `from_y`, bike and rider
  /// excluded, within 40 m; nothing over a gap or without physics. `normal`,
  /// if given, gets the surface's unit normal.
  std::optional<float> ground_at(float x, float from_y, engine::Vec3* normal = nullptr) const;
};
