// The replay options at work: --verify-replay rides a replay again on a
// stage of its own, headless and as fast as the machine allows, and says
// whether it is the ride it claims to be; --replay plays one in the Game
// scene with the camera of a ride.
#pragma once

#include "replay/replay.h"

#include "platform/world.h"

#include <filesystem>
#include <memory>
#include <string>

namespace app {

/// Rides the replay in `file` again and prints one line: the ride it comes
/// to (the finish and its time, a crash, or neither) and whether that is
/// what the file claims, or why the file is refused. 0 if it is the claimed
/// ride, 1 otherwise.
int verify_replay(const std::filesystem::path& file);

/// Opens the Game scene in `world` and plays `ride` in it once the game
/// manager is up; the run ends when the replay is over.
void watch_replay(engine::World& world, std::shared_ptr<const replay::Replay> ride);

/// How the watched replay went, as one JSON object on one line: the file,
/// level, outcome ("finished", "crashed" or "running"), time, what the file
/// claims, whether it is that ride, frames and wall seconds.
std::string watch_report(const std::filesystem::path& file, double wall_seconds);

}  // namespace app
