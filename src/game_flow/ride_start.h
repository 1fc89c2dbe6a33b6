// Where a ride starts and how it ends, by the rules of the game: the bike
// appears at the level's "Start", or 2 m above the checkpoint it resumes
// from (whose trigger is then off, so it does not fire again); the rider's
// trigger finishes the ride in the style of the mode; and the win screen
// comes a fixed time after the finish line. The level loader and a replay
// ridden again both start and end rides this way.
#pragma once

#include "game_flow/game_modes.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "ride/body_trigger.h"

#include <string>

namespace ride_start {

/// How far above a checkpoint a resumed ride's bike appears, metres.
inline constexpr float kAboveCheckpoint = 2.0f;

struct Spawn {
  engine::Vec3 position{0.0f};           ///< where the bike appears
  engine::Object* checkpoint = nullptr;  ///< the checkpoint resumed, if found
};

/// The spawn point in the level just built in `scene`: the checkpoint named
/// `checkpoint` (its trigger switched off) if it is given and found, else
/// "Start" (the origin without one).
Spawn spawn_point(engine::Scene& scene, const std::string& checkpoint);

/// What follows the finish line in `mode`: the parachute in mode 1, the
/// stop in modes 2 and 3.
BodyTrigger::FinishStyle finish_style(modes::Mode mode);

/// Game seconds from the finish line to the win screen in `mode`.
double seconds_to_win_screen(modes::Mode mode);

}  // namespace ride_start
