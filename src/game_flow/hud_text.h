// The texts of the ride's heads-up display and of the win screen.
#pragma once

#include "platform/math.h"

#include <string>
#include <string_view>

/// The ride timer: minutes within the hour, seconds, hundredths ("01:05:50"
/// for 65.5 s), each at least two digits; milliseconds rounded half away
/// from zero first.
std::string format_level_time(float seconds);
/// The horizontal distance "Distance To Finish: 12m" (x and z only,
/// rounded to the nearest whole metre, halves to even).
std::string format_distance(engine::Vec3 finish, engine::Vec3 player);
/// The in-game level label, "Level " and the level's number across the
/// modes ("Level 16" for mode 2's first).
std::string format_level_label(int level);
/// The win screen's time, "YOUR TIME: " and the time label's text.
std::string format_win_time(std::string_view time_text);
