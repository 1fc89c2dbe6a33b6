#include "game_flow/medals.h"

#include "platform/store.h"

#include <algorithm>

namespace medals {

int stars_for(float seconds, const std::optional<Targets>& targets) {
  if (!targets) return kMaxStars;
  if (seconds <= targets->three_stars) return 3;
  if (seconds <= targets->two_stars) return 2;
  if (seconds <= targets->one_star) return 1;
  return 0;
}

std::string stars_key(int level_number) { return "stars" + std::to_string(level_number); }

int stored_stars(const engine::Store& store, int level_number) {
  const std::string key = stars_key(level_number);
  if (!store.has(key)) return 0;
  // A value from elsewhere (an older game, a hand-edited store) is read
  // within the range the game writes.
  return std::clamp(store.get_int(key), 0, kMaxStars);
}

void apply_stars_rule(engine::Store& store, int level_number, int stars) {
  stars = std::clamp(stars, 0, kMaxStars);
  if (stars <= stored_stars(store, level_number)) return;
  store.set_int(stars_key(level_number), stars);
  store.save();
}

}  // namespace medals
