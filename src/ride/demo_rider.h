// DemoRider: rides the current bike by itself (the --autopilot option).
//
// It rides the way a steady player does, from what a player sees of the
// course ahead: the solid ground, the gaps in it, the barrels and kerbs on
// it. It knows nothing of the level's file nor what a scripted piece will do.
// - The throttle: flat out, unless the next jump would carry it too far at
//   full speed (past a short table into the pit behind it, off a ledge into a
//   gap). Then it rolls or brakes down to a speed that lands the jump, from
//   the flight it works out for each speed, with a margin.
// - A hop over a barrel or a kerb in its path.
// - Leans: in the air to keep the frame level, or in line with the ground it
//   is about to land on so that both wheels touch down together; on the
//   ground to stop a wheelie from flipping the bike or the nose from digging
//   in, both measured from the slope under the wheels, so that it rides up a
//   wall or round a loop as it does on the flat.
//
// It reads the course ahead ten times a second and keeps what it read (the
// speed to aim for, where to hop) until the next reading. It drives
// Motorcycle_Controller::Instance while that bike is controllable.
#pragma once

#include "platform/math.h"
#include "platform/scene.h"

#include <limits>
#include <optional>
#include <vector>

class Motorcycle_Controller;

class DemoRider : public engine::Component {
 public:
  float air_tolerance = 0.12f;     ///< radians off the wanted pitch before leaning in the air
  float wheelie_limit = 0.45f;     ///< radians nose-up from the ground's slope allowed on the ground
  float nose_down_limit = 0.35f;   ///< radians nose-down from the ground's slope allowed on the ground
  float look_ahead = 0.3f;         ///< seconds of spin to allow for
  float landing_reach = 6.0f;      ///< metres below the bike within which it lines up with the ground
  float landing_max_pitch = 0.5f;  ///< radians: the steepest ground it lines up with
  float hop_lead = 0.2f;           ///< seconds before a barrel or kerb that it hops
  float speed_margin = 1.0f;       ///< m/s it stays under the fastest speed that lands a jump
  float read_reach = 70.0f;        ///< metres of course ahead it reads
  float read_interval = 0.1f;      ///< seconds between two readings of the course

  /// Set when the bike is slower than this: the most the course ahead
  /// allows at the next jump, m/s; infinity while it asks for full speed.
  static constexpr float kFlatOut = std::numeric_limits<float>::infinity();

  void update() override;

  /// The top of the course at `x` (world metres, in the riding lane): the
  /// height of the first solid surface below `from_y`, bike and rider
  /// excluded, within 40 m; nothing over a gap or without physics. `normal`,
  /// if given, gets the surface's unit normal.
  std::optional<float> ground_at(float x, float from_y, engine::Vec3* normal = nullptr) const;

  /// The speed it aims for at the moment, metres per second (kFlatOut: full
  /// throttle), from its last reading of the course.
  float target_speed() const { return target_speed_; }

 private:
  // One look down at the course at some x ahead.
  struct Sample {
    float x = 0.0f;
    std::optional<float> y;  // the top of the riding surface; none over a gap
    bool bomb = false;       // a barrel stands here
  };

  // What the course ahead looks like along x from the front wheel on.
  std::vector<Sample> read_course(float from_x, float wheel_y) const;
  // The surface a wheel would meet at x, looking down from `from_y`: the
  // ground and blocks (tagged "Ground"), skipping scenery and hazards, and
  // whether a barrel stands on it.
  Sample look_down(float x, float from_y) const;
  // The fastest speed at the lip of the next jump in `course` that lands it
  // safely, with its lip's height; kFlatOut when full speed does.
  std::pair<float, float> jump_speed(const std::vector<Sample>& course) const;
  // The slope of the surface under the bike's wheels, radians (0 if none is
  // near), and how fast the bike turns with it where it curves, radians a
  // second: what on-ground leans are measured from.
  struct Slope {
    float angle = 0.0f;
    float turn = 0.0f;
  };
  Slope slope_under(const Motorcycle_Controller& bike) const;

  float target_speed_ = kFlatOut;  // m/s at the lip of the next jump
  float lip_y_ = 0.0f;             // that lip's height, metres
  std::vector<float> hops_;        // x of the near edges of obstacles to hop
  double next_read_ = 0.0;         // game time of the next reading
};
