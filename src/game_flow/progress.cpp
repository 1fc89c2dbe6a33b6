#include "game_flow/progress.h"

#include "platform/store.h"

namespace progress {

void seed_unlock_keys(engine::Store& store) {
  const struct {
    const char* key;
    int first_level;
  } seeds[] = {{"levelMax", 1}, {"levelMax1", 16}, {"levelMax2", 31}};
  for (const auto& seed : seeds) {
    if (!store.has(seed.key)) {
      store.set_int(seed.key, seed.first_level);
      store.save();
    }
  }
}

void apply_unlock_rule(engine::Store& store, int level_number, bool m1, bool m2, bool m3) {
  const struct {
    bool selected;
    const char* key;
  } modes[] = {{m1, "levelMax"}, {m2, "levelMax1"}, {m3, "levelMax2"}};
  for (const auto& mode : modes) {
    if (!mode.selected) continue;
    if (level_number >= store.get_int(mode.key)) {
      store.set_int(mode.key, level_number + 1);
      store.save();
    }
  }
}

void apply_best_time_rule(engine::Store& store, int level_number, float seconds) {
  const std::string key = best_time_key(level_number);
  if (!store.has(key) || seconds < store.get_float(key)) {
    store.set_float(key, seconds);
    store.save();
  }
}

std::string best_time_key(int level_number) { return "best" + std::to_string(level_number); }

}  // namespace progress
