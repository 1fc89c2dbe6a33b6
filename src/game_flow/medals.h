// Medals: the stars a finished ride earns. Each level has three time
// targets, set from the demo rider's time on it and kept in its level file:
// a ride whose time (the timer as the win screen shows it) is at or under a
// target earns that target's star, so a ride as quick as the demo rider's
// earns three, a steady one two, a slow clean one one, and a ride slower
// than all three none. The stars of each level are kept in the store beside
// its best time ("stars" + level number) and only ever go up.
#pragma once

#include "platform/scene.h"

#include <optional>
#include <string>

namespace engine {
class Store;
}

namespace medals {

/// The most stars a ride can earn.
inline constexpr int kMaxStars = 3;

/// A level's three targets, in seconds of the level timer, fastest first:
/// three_stars < two_stars < one_star.
struct Targets {
  float three_stars = 0.0f;
  float two_stars = 0.0f;
  float one_star = 0.0f;
};

/// The stars a ride of `seconds` earns against `targets`: 3, 2, 1 or 0.
/// A level without targets has nothing to earn them against: every finish
/// earns all three.
int stars_for(float seconds, const std::optional<Targets>& targets);

/// "stars" + the level number in decimal (an int, 0 to kMaxStars).
std::string stars_key(int level_number);

/// The stars stored for the level: 0 where none are.
int stored_stars(const engine::Store& store, int level_number);

/// Stores `stars` for the level if it is more than it holds (a better ride
/// raises them; a worse one leaves them), saving at once.
void apply_stars_rule(engine::Store& store, int level_number, int stars);

}  // namespace medals

/// The medal targets of a level, on the root of the level's instance (the
/// level builder adds it from the file's "medals"); the win screen reads
/// them. A level without targets has no LevelMedals.
class LevelMedals : public engine::Component {
 public:
  medals::Targets targets;  ///< seconds; set once when the level is built
};
