// The best ride of each level, kept as a replay in the data folder
// (replays/LevelN.replay) whenever a win stores a new best time, and found
// again for the ghost. Keeping one never changes the store, and a ride that
// cannot be kept costs nothing but a log line.
//
// The ghost is shown unless the player turned it off in the settings: the
// store key "ghost", 0 for off (absent: on).
#pragma once

#include "replay/replay.h"

#include "platform/scene.h"
#include "platform/world.h"

#include <memory>
#include <string>
#include <string_view>

namespace best_rides {

/// Int: 0 turns the ghost of the best ride off; absent or 1: on.
inline constexpr std::string_view kGhostKey = "ghost";

/// Whether the ghost is shown.
bool ghost_on(engine::World& world);
/// Turns the ghost on or off (saved at once).
void set_ghost_on(engine::World& world, bool on);

/// Keeps `ride` as the best ride of its level, replacing the one kept
/// before, whole or not at all. Without a data folder nothing is kept.
/// False (with one log line) if it could not be written.
bool keep(engine::World& world, const replay::Replay& ride);

/// The best ride kept for `level`, if it can be ridden beside a ride of
/// that level built from `level` and `bike` (the templates), with its
/// ghost; otherwise null, and `why_not` says why (empty: none is kept).
std::shared_ptr<const replay::Replay> find(engine::World& world, int level_number, const engine::ObjectTemplate& level,
                                           const engine::ObjectTemplate& bike, std::string* why_not);

}  // namespace best_rides
