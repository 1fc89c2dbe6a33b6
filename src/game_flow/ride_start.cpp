/*
 * Works out where a ride starts and how its finish plays out for each mode. spawn_point() also
 * changes the scene, as it disables the resumed checkpoint's trigger; the other two functions only
 * map a mode to a value.
 */
#include "game_flow/ride_start.h"

#include "game_flow/menu_manager.h"
#include "platform/physics.h"

namespace ride_start {

Spawn spawn_point(engine::Scene& scene, const std::string& checkpoint) {
  Spawn spawn;
  if (engine::Object* start = scene.find("Start")) spawn.position = start->position();
  if (checkpoint.empty()) return spawn;
  spawn.checkpoint = scene.find(checkpoint);
  // A name that is not found leaves the checkpoint null and the position at "Start".
  if (spawn.checkpoint) {
    // The resumed checkpoint must not fire again.
    if (auto* trigger = spawn.checkpoint->get_component<engine::Collider>()) trigger->set_enabled(false);
    spawn.position = spawn.checkpoint->position() + engine::Vec3(0.0f, kAboveCheckpoint, 0.0f);
  }
  return spawn;
}

BodyTrigger::FinishStyle finish_style(modes::Mode mode) {
  switch (mode) {
    case modes::Mode::one: return BodyTrigger::FinishStyle::parachute;
    case modes::Mode::two:
    case modes::Mode::three: return BodyTrigger::FinishStyle::stop;
    case modes::Mode::none: break;
  }
  return BodyTrigger::FinishStyle::none;
}

double seconds_to_win_screen(modes::Mode mode) {
  // Any mode but one, none included, gets the sum of the two stop times.
  return mode == modes::Mode::one ? MenuManager::kMode1WinScreenSeconds
                                  : BodyTrigger::kStopFreezeSeconds + BodyTrigger::kStopFinishedSeconds;
}

}  // namespace ride_start
