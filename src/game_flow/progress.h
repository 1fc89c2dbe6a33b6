// The game's saved progress in the store: which levels of each mode may be
// played ("levelMax", "levelMax1", "levelMax2") and each level's best time
// ("best" + level number). Every write is saved at once.
#pragma once

#include "game_flow/game_modes.h"

#include <string>

namespace engine {
class Store;
}

namespace progress {

/// The key of the highest level of `mode` that may be played: "levelMax",
/// "levelMax1" or "levelMax2" for modes 1, 2 and 3 (an int). Empty for none.
const char* unlock_key(modes::Mode mode);

/// Writes the first level of each mode as unlocked where no value is stored
/// yet ("levelMax" 1, "levelMax1" 16, "levelMax2" 31), saving after each.
void seed_unlock_keys(engine::Store& store);

/// The unlock key of the selected mode(s), in the order m1, m2, m3: raises
/// each selected mode's value to level + 1 if the level has reached it.
void apply_unlock_rule(engine::Store& store, int level_number, bool m1, bool m2, bool m3);

/// What the best-time rule did with a ride's time.
enum class BestTime {
  first,   ///< the level had no best time: this one is stored
  beaten,  ///< strictly faster than the stored best: it replaces it
  kept,    ///< not faster: the stored best stays
};

/// Stores `seconds` as the level's best time if there is none yet or it is
/// strictly faster, and says which it was.
BestTime apply_best_time_rule(engine::Store& store, int level_number, float seconds);

/// "best" + the level number in decimal.
std::string best_time_key(int level_number);

}  // namespace progress
