// Saved progress: the unlock keys, best times and stars.
#include "game_flow/progress.h"
#include "game_flow/medals.h"
#include "platform/log.h"
#include "platform/store.h"

#include <gtest/gtest.h>

namespace {

// Checks the rules that turn a finished ride into saved values: the unlock key of its mode, the
// level's best time and its stars. Each fixture test starts with its own store in memory, so no
// test sees another's keys. Within a test the rules are called one after another on that store, so
// each expectation depends on the calls before it. The star calculation reads no store and is
// tested on its own.
struct ProgressTest : testing::Test {
  ProgressTest() { log.set_echo(false); }
  engine::Log log;
  // Declared after the log because members are built in order and the store is given the log.
  engine::Store store{std::make_unique<engine::MemoryStoreFile>(), log};
};

TEST_F(ProgressTest, SeedingOpensTheFirstLevelOfEachModeOnlyOnce) {
  progress::seed_unlock_keys(store);
  EXPECT_EQ(store.get_int("levelMax"), 1);
  EXPECT_EQ(store.get_int("levelMax1"), 16);
  EXPECT_EQ(store.get_int("levelMax2"), 31);
  EXPECT_EQ(store.unsaved_changes(), 0u) << "each seed is saved";
  // Stands for progress made since the first launch; seeding without looking first would put 1
  // back.
  store.set_int("levelMax", 9);
  progress::seed_unlock_keys(store);
  EXPECT_EQ(store.get_int("levelMax"), 9) << "a later launch keeps what is stored";
}

TEST_F(ProgressTest, UnlockRuleRaisesOnlyTheSelectedModeAndNeverLowers) {
  progress::seed_unlock_keys(store);
  store.set_int("levelMax", 5);
  progress::apply_unlock_rule(store, 5, true, false, false);
  EXPECT_EQ(store.get_int("levelMax"), 6);
  progress::apply_unlock_rule(store, 3, true, false, false);
  EXPECT_EQ(store.get_int("levelMax"), 6) << "winning an earlier level leaves it";
  progress::apply_unlock_rule(store, 15, true, false, false);
  EXPECT_EQ(store.get_int("levelMax"), 16);
  EXPECT_EQ(store.get_int("levelMax1"), 16) << "mode 2 is not changed by mode 1";
  store.set_int("levelMax1", 20);
  // The flags pick the key: the first raised levelMax above, the second raises levelMax1, here
  // from 20 to 21.
  progress::apply_unlock_rule(store, 20, false, true, false);
  EXPECT_EQ(store.get_int("levelMax1"), 21);
  EXPECT_EQ(store.unsaved_changes(), 0u);
}

TEST_F(ProgressTest, BestTimeIsKeptOnlyWhenStrictlyFaster) {
  // Each ride in turn: its time, what the rule says of it, the best after it.
  const struct {
    float ride;
    progress::BestTime outcome;
    float best;
  } rides[] = {
      {42.3f, progress::BestTime::first, 42.3f},
      {50.0f, progress::BestTime::kept, 42.3f},
      {42.3f, progress::BestTime::kept, 42.3f},  // an equal time beats nothing
      {40.0f, progress::BestTime::beaten, 40.0f},
  };
  // The rows share level 7's key, so their order matters: 50.0 is judged against the 42.3 stored
  // by the first row.
  for (const auto& r : rides) {
    EXPECT_EQ(progress::apply_best_time_rule(store, 7, r.ride), r.outcome) << r.ride;
    EXPECT_FLOAT_EQ(store.get_float("best7"), r.best) << r.ride;
  }
  EXPECT_FALSE(store.has("best8"));
}

// Each target earns its star at or under its time; over all three there is
// none, and a level without targets gives all three.
TEST(Medals, ARideEarnsTheStarsOfTheTargetsItMeets) {
  const medals::Targets t{30.0f, 40.0f, 60.0f};
  const struct {
    // The times sit on and just past each target: 30.0 still earns three stars, 30.01 misses the
    // first target and earns two.
    float seconds;
    int stars;
  } cases[] = {{12.0f, 3}, {30.0f, 3}, {30.01f, 2}, {40.0f, 2}, {41.0f, 1}, {60.0f, 1}, {60.5f, 0}, {600.0f, 0}};
  for (const auto& c : cases) EXPECT_EQ(medals::stars_for(c.seconds, t), c.stars) << c.seconds;
  EXPECT_EQ(medals::stars_for(500.0f, std::nullopt), 3);
}

TEST_F(ProgressTest, StarsAreRaisedByABetterRideAndNeverLowered) {
  EXPECT_EQ(medals::stored_stars(store, 7), 0);
  medals::apply_stars_rule(store, 7, 0);
  EXPECT_FALSE(store.has("stars7")) << "no star, nothing to keep";
  medals::apply_stars_rule(store, 7, 2);
  EXPECT_EQ(store.get_int("stars7"), 2);
  medals::apply_stars_rule(store, 7, 1);
  EXPECT_EQ(store.get_int("stars7"), 2);
  medals::apply_stars_rule(store, 7, 3);
  EXPECT_EQ(store.get_int("stars7"), 3);
  EXPECT_EQ(store.unsaved_changes(), 0u);
  EXPECT_FALSE(store.has("stars8"));
  // Written straight to the store, past the rule, to show that reading limits the value: 12 comes
  // back as 3.
  store.set_int("stars9", 12);
  EXPECT_EQ(medals::stored_stars(store, 9), 3) << "read within the range the game writes";
}

}  // namespace
