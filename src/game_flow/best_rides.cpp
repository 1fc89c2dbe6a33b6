/*
 * Writes one replay per level to the data folder and reads it back for the ghost, with the on/off
 * choice in the store. Both keep and find take the path from replay::best_ride_path, so they meet
 * at the same file. find gives up at its first failed check; an empty reason means that no ride is
 * there.
 */
#include "game_flow/best_rides.h"

#include "game_flow/replay_stage.h"
#include "platform/log.h"
#include "platform/store.h"
#include "replay/replay_file.h"

#include <system_error>

namespace best_rides {

bool ghost_on(engine::World& world) { return !world.has_store() || world.store().get_int(kGhostKey, 1) != 0; }

void set_ghost_on(engine::World& world, bool on) {
  if (!world.has_store()) return;
  world.store().set_int(kGhostKey, on ? 1 : 0);
  world.store().save();
}

bool keep(engine::World& world, const replay::Replay& ride) {
  const std::filesystem::path& data = world.config().data_dir;
  // Having nowhere to write counts as success, so false stays reserved for a failed write.
  if (data.empty()) return true;
  const std::filesystem::path path = replay::best_ride_path(data, ride.level);
  std::string error;
  if (!replay::write_file(path, ride, &error)) {
    world.log().error("the best ride of level {} is not kept: {}", ride.level, error);
    return false;
  }
  world.log().info("the best ride of level {} is kept in {}", ride.level, path.string());
  return true;
}

std::shared_ptr<const replay::Replay> find(engine::World& world, int level_number, const engine::ObjectTemplate& level,
                                           const engine::ObjectTemplate& bike, std::string* why_not) {
  auto say = [why_not](std::string why) {
    if (why_not) *why_not = std::move(why);
    return nullptr;
  };
  const std::filesystem::path& data = world.config().data_dir;
  if (data.empty()) return say("");
  const std::filesystem::path path = replay::best_ride_path(data, level_number);
  std::error_code ec;
  // With the error code, a failed query does not throw and counts as no ride kept.
  if (!std::filesystem::exists(path, ec)) return say("");
  replay::DecodeResult read = replay::read_file(path);
  if (!read) return say(read.error);
  // The file is chosen by its path, so its content must confirm the level.
  if (read.replay->level != level_number) return say("it is a ride of level " + std::to_string(read.replay->level));
  if (std::string why = ReplayStage::refusal(*read.replay, level, bike); !why.empty()) return say(why);
  if (read.replay->ghost.empty()) return say("it has no ghost");
  if (why_not) why_not->clear();
  return std::make_shared<const replay::Replay>(std::move(*read.replay));
}

}  // namespace best_rides
