// What the game gives a bike to ride with: the control flags of one physics
// step, and the few things it does to the bike besides (the start, a pause).
// A recording of a ride keeps both, step by step; a replay gives them back.
#pragma once

#include <cstdint>

namespace ride {

/// The control flags of one physics step, one bit each.
struct BikeControls {
  static constexpr std::uint8_t kAccelerate = 1;  ///< throttle held
  static constexpr std::uint8_t kBrake = 2;       ///< brake held
  static constexpr std::uint8_t kLeft = 4;        ///< lean back held
  static constexpr std::uint8_t kRight = 8;       ///< lean forward held
  static constexpr std::uint8_t kJump = 16;       ///< a jump asked for
  static constexpr std::uint8_t kAll = 31;

  std::uint8_t bits = 0;

  bool has(std::uint8_t flag) const { return (bits & flag) != 0; }
  friend bool operator==(BikeControls, BikeControls) = default;
};

/// What the game does to a bike besides its controls.
enum class BikeCommand : std::uint8_t {
  release_wheels = 1,  ///< "GO": the wheels may turn
  hold_motion = 2,     ///< the pause: everything holds its place
  resume_motion = 3,   ///< the end of the pause
};

}  // namespace ride
