/*
 * Turns plain ride values into the strings that the ride and win screens show.
 */
#include "game_flow/hud_text.h"

#include <fmt/format.h>

#include <cmath>

std::string format_level_time(float seconds) {
  // Whole milliseconds, halves away from zero; hours are not shown.
  const long long ms = std::llround(static_cast<double>(seconds) * 1000.0);
  const long long minutes = (ms / 60000) % 60;
  const long long secs = (ms / 1000) % 60;
  // Hundredths are cut, not rounded: 3725.678 s is 3725678 ms, whose 62 minutes show as 02, then
  // 05 and 67, so "02:05:67".
  const long long hundredths = (ms % 1000) / 10;
  return fmt::format("{:02}:{:02}:{:02}", minutes, secs, hundredths);
}

std::string format_distance(engine::Vec3 finish, engine::Vec3 player) {
  const double dx = static_cast<double>(finish.x) - static_cast<double>(player.x);
  const double dz = static_cast<double>(finish.z) - static_cast<double>(player.z);
  // Offsets of 3 and 4 give 5; a distance of 2.5 becomes 2 and 3.5 becomes 4.
  const double metres = std::nearbyint(std::sqrt(dx * dx + dz * dz));  // halves to even
  return fmt::format("Distance To Finish: {}m", static_cast<long long>(metres));
}

std::string format_level_label(int level) { return "Level " + std::to_string(level); }

std::string format_win_time(std::string_view time_text) { return "YOUR TIME: " + std::string(time_text); }
