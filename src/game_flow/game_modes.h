// The game's three modes and the levels each one holds. Levels are numbered
// across the modes from 1: mode 1 holds levels 1 to 15, mode 2 levels 16 to
// 30 and mode 3 levels 31 to the game's last level. The one number names the
// level's file, its store keys and its in-game label; only the level-select
// buttons count within the mode.
#pragma once

namespace modes {

enum class Mode { none = 0, one = 1, two = 2, three = 3 };

/// The three modes, in the order of the mode select.
inline constexpr Mode kModes[] = {Mode::one, Mode::two, Mode::three};

/// The game's last level: the last one of mode 3.
inline constexpr int kLastLevel = 40;

/// The first level of `mode` (1, 16, 31); 0 for none.
constexpr int first_level(Mode mode) {
  switch (mode) {
    case Mode::one: return 1;
    case Mode::two: return 16;
    case Mode::three: return 31;
    case Mode::none: break;
  }
  return 0;
}

/// The last level of `mode` (15, 30, kLastLevel); 0 for none.
constexpr int last_level(Mode mode) {
  switch (mode) {
    case Mode::one: return 15;
    case Mode::two: return 30;
    case Mode::three: return kLastLevel;
    case Mode::none: break;
  }
  return 0;
}

/// The mode that plays `level`: up to 15 mode 1, up to 30 mode 2, above
/// that mode 3.
constexpr Mode mode_of_level(int level) {
  if (level <= last_level(Mode::one)) return Mode::one;
  if (level <= last_level(Mode::two)) return Mode::two;
  return Mode::three;
}

/// The number a level-select button shows for `level`: its place within its
/// mode (level 16 is mode 2's level 1). A number outside the game's levels
/// is shown as it is.
constexpr int number_within_mode(int level) {
  if (level > kLastLevel) return level;
  return level - first_level(mode_of_level(level)) + 1;
}

}  // namespace modes
