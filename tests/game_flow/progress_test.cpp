// Saved progress: the unlock keys and best times.
#include "game_flow/progress.h"
#include "platform/log.h"
#include "platform/store.h"

#include <gtest/gtest.h>

namespace {

struct ProgressTest : testing::Test {
  ProgressTest() { log.set_echo(false); }
  engine::Log log;
  engine::Store store{std::make_unique<engine::MemoryStoreFile>(), log};
};

TEST_F(ProgressTest, SeedingOpensTheFirstLevelOfEachModeOnlyOnce) {
  progress::seed_unlock_keys(store);
  EXPECT_EQ(store.get_int("levelMax"), 1);
  EXPECT_EQ(store.get_int("levelMax1"), 16);
  EXPECT_EQ(store.get_int("levelMax2"), 31);
  EXPECT_EQ(store.unsaved_changes(), 0u) << "each seed is saved";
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
  progress::apply_unlock_rule(store, 20, false, true, false);
  EXPECT_EQ(store.get_int("levelMax1"), 21);
  EXPECT_EQ(store.unsaved_changes(), 0u);
}

TEST_F(ProgressTest, BestTimeIsKeptOnlyWhenStrictlyFaster) {
  progress::apply_best_time_rule(store, 7, 42.3f);
  EXPECT_FLOAT_EQ(store.get_float("best7"), 42.3f);
  progress::apply_best_time_rule(store, 7, 50.0f);
  EXPECT_FLOAT_EQ(store.get_float("best7"), 42.3f);
  progress::apply_best_time_rule(store, 7, 42.3f);
  EXPECT_FLOAT_EQ(store.get_float("best7"), 42.3f);
  progress::apply_best_time_rule(store, 7, 40.0f);
  EXPECT_FLOAT_EQ(store.get_float("best7"), 40.0f);
  EXPECT_FALSE(store.has("best8"));
}

}  // namespace
