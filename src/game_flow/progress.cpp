/*
 * Keeps level unlocks and best times as separate store values. Both rules only improve what is
 * stored: an unlock value rises and a best time falls. Seeding fills absent keys alone, so running
 * it again leaves earned progress untouched.
 */
#include "game_flow/progress.h"

#include "platform/store.h"

namespace progress {

const char* unlock_key(modes::Mode mode) {
  switch (mode) {
    case modes::Mode::one: return "levelMax";
    case modes::Mode::two: return "levelMax1";
    case modes::Mode::three: return "levelMax2";
    case modes::Mode::none: break;
  }
  return "";
}

void seed_unlock_keys(engine::Store& store) {
  for (modes::Mode mode : modes::kModes) {
    if (!store.has(unlock_key(mode))) {
      store.set_int(unlock_key(mode), modes::first_level(mode));
      store.save();
    }
  }
}

void apply_unlock_rule(engine::Store& store, int level_number, bool m1, bool m2, bool m3) {
  const struct {
    bool selected;
    modes::Mode mode;
  } choices[] = {{m1, modes::Mode::one}, {m2, modes::Mode::two}, {m3, modes::Mode::three}};
  for (const auto& choice : choices) {
    if (!choice.selected) continue;
    const char* key = unlock_key(choice.mode);
    // Riding an older level again lowers nothing: with 5 stored, level 3 fails the test, while
    // level 5 stores 6.
    if (level_number >= store.get_int(key)) {
      store.set_int(key, level_number + 1);
      store.save();
    }
  }
}

BestTime apply_best_time_rule(engine::Store& store, int level_number, float seconds) {
  const std::string key = best_time_key(level_number);
  const bool had = store.has(key);
  // An equal time is kept, and so is a NaN, because its comparison is false.
  if (had && !(seconds < store.get_float(key))) return BestTime::kept;
  store.set_float(key, seconds);
  store.save();
  return had ? BestTime::beaten : BestTime::first;
}

std::string best_time_key(int level_number) { return "best" + std::to_string(level_number); }

}  // namespace progress
