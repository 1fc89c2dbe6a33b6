// Checkpoints: passing one stores it with the time; a restart or a later run
// resumes there; finishing, moving on or restarting the course deletes it.
#include "game_fixture.h"
#include "ride/body_trigger.h"
#include "ride/checkpoint_controller.h"
#include "ride/motorcycle_controller.h"

#include <gtest/gtest.h>

namespace {

using testing_support::GameFixture;

// Level 5 here is the flat test course, so the tests read the keys "CheckPoint5" (the name) and
// "CheckPointTime5" (the clock at the pass). One test rides there under physics; the others call
// on_trigger_enter themselves, which lets a pass happen wherever the bike stands.
struct CheckpointTest : GameFixture {
  CheckPointController& checkpoint(const char* name) {
    return *world().scene().find(name)->get_component<CheckPointController>();
  }
  engine::Collider& player_collider() {
    for (auto* c : mm().Bike->get_components_in_children<engine::Collider>(true)) {
      if (c->object().compare_tag("Player")) return *c;
    }
    // ADD_FAILURE records the failure without leaving the function, so a collider must still be
    // returned for the reference to bind to.
    ADD_FAILURE() << "the bike has no collider tagged Player";
    return *mm().Bike->get_component_in_children<engine::Collider>(true);
  }
};

TEST_F(CheckpointTest, RidingThroughCheckpointsStoresTheLastOneAndACrashResumesThere) {
  ride_level(5);
  world().input().key_event(engine::Key::up, true);
  // Ride until past checkpoint B (x = 60), at most 20 s.
  for (int i = 0; i < 60 * 20 && mm().Bike->get_component_in_children<Motorcycle_Controller>(true); ++i) {
    hw.frames(1);
    // Stopping in the frame that stores B keeps the bike close to it. A ride that ends early or
    // uses up its 1200 frames falls through to the assertion below.
    if (store().get_string("CheckPoint5") == "CheckpointB") break;
  }
  ASSERT_EQ(store().get_string("CheckPoint5"), "CheckpointB");
  const float stored = store().get_float("CheckPointTime5");
  EXPECT_GT(stored, 0.5f);
  // Children count in the order flat_level creates them: 0 is "Lit", 1 is "Unlit".
  engine::Object* lit = world().scene().find("CheckpointB")->child(0);
  EXPECT_TRUE(lit->active_self()) << "the lit marker shows";
  EXPECT_FALSE(world().scene().find("CheckpointB")->child(1)->active_self());
  EXPECT_TRUE(world().scene().find("CheckpointB")->get_component<engine::AudioSource>()->enabled());
  // With the key still down the resumed bike would drive off, and the position check allows only
  // 1.5 m around B.
  world().input().key_event(engine::Key::up, false);

  mm().Crashed();
  mm().PlayAgain();
  run_until_loaded();
  const engine::Vec3 b = world().scene().find("CheckpointB")->position();
  EXPECT_NEAR(mm().bikebody->position().x, b.x, 1.5f);
  EXPECT_GT(mm()._LevelTimer, stored) << "the clock goes on from B's time";
  EXPECT_LT(mm()._LevelTimer, stored + 2.0f);
}

TEST_F(CheckpointTest, EveryPassStoresAgainButNotOnceTheCrashIsRegistered) {
  ride_level(5);
  checkpoint("CheckpointA").on_trigger_enter(player_collider());
  run(1.0);
  checkpoint("CheckpointA").on_trigger_enter(player_collider());
  // No frame has run since the second pass, so the clock still shows the very time that was
  // stored.
  const float second = store().get_float("CheckPointTime5");
  EXPECT_NEAR(second, mm()._LevelTimer, 1e-4f) << "the second pass's time";
  // The pass itself has to save: nothing between it and this check could have done so.
  EXPECT_EQ(store().unsaved_changes(), 0u);

  mm().Crashed();
  run(1.0);
  // B, not A again, so that a wrongly stored pass would change the name as well.
  checkpoint("CheckpointB").on_trigger_enter(player_collider());
  EXPECT_EQ(store().get_string("CheckPoint5"), "CheckpointA") << "nothing is stored during a crash";
  EXPECT_FLOAT_EQ(store().get_float("CheckPointTime5"), second);
}

TEST_F(CheckpointTest, OnlyThePlayerSetsOffACheckpoint) {
  ride_level(5);
  engine::Object& crate = world().scene().create("Crate");
  auto& c = crate.add_component<engine::BoxCollider>();
  checkpoint("CheckpointA").on_trigger_enter(c);
  EXPECT_FALSE(store().has("CheckPoint5"));
}

TEST_F(CheckpointTest, FinishingDeletesTheCheckpoint) {
  ride_level(5);
  checkpoint("CheckpointA").on_trigger_enter(player_collider());
  mm().Finished();
  EXPECT_FALSE(store().has("CheckPoint5"));
  EXPECT_FALSE(store().has("CheckPointTime5"));
  EXPECT_EQ(mm()._DeathCount, 0);
}

// The crash screen's two ways back: RETRY rides the course again from its
// start (the checkpoint is gone, as after a held restart), CHECKPOINT
// resumes from the checkpoint with its time and is used up until it is
// offered again.
TEST_F(CheckpointTest, RetryStartsTheCourseAgainAndCheckpointResumesFromIt) {
  // The return type is spelled out because a lambda would otherwise deduce a value and copy the
  // button.
  auto crash_screen_button = [&](const char* name) -> engine::UiButton& {
    engine::Object* button = world().scene().find(std::string("CrashedSubScreen/") + name);
    EXPECT_NE(button, nullptr) << name;
    return *button->get_component<engine::UiButton>();
  };
  auto crash_after_checkpoint_a = [&] {
    checkpoint("CheckpointA").on_trigger_enter(player_collider());
    run(0.5);
    Motorcycle_Controller::Instance->Crashed();
    run(2.0);
    // A failed ASSERT leaves only this lambda; the test body carries on after the call.
    ASSERT_TRUE(mm()._CrashedSubScreen->active_in_hierarchy());
  };
  ride_level(5);
  run(2.0);
  crash_after_checkpoint_a();  // the first crash of the run
  EXPECT_FALSE(crash_screen_button("Checkpoint").interactable());
  crash_screen_button("RestartCourse").simulate_click();
  run_until_loaded();
  EXPECT_FALSE(store().has("CheckPoint5"));
  EXPECT_NEAR(mm().bikebody->position().x, 0.0f, 1.5f) << "at the start";
  EXPECT_LT(mm()._LevelTimer, 1.0f);

  // These two seconds move the clock well past zero before the pass. With about 2.0 stored, a
  // clock that restarted from 0 would miss the 1 s tolerance at the end.
  run(2.0);
  crash_after_checkpoint_a();  // the second: the checkpoint is offered
  const float stored = store().get_float("CheckPointTime5");
  ASSERT_TRUE(crash_screen_button("Checkpoint").interactable());
  crash_screen_button("Checkpoint").simulate_click();
  // Checked before another frame runs, so the click itself must disable the button.
  EXPECT_FALSE(crash_screen_button("Checkpoint").interactable()) << "used up";
  run_until_loaded();
  EXPECT_NEAR(mm().bikebody->position().x, world().scene().find("CheckpointA")->position().x, 1.5f);
  EXPECT_NEAR(mm()._LevelTimer, stored, 1.0f) << "the clock goes on from the checkpoint's time";
}

TEST(CheckpointPersistence, ACheckpointSurvivesARestartOfTheApp) {
  testing_support::TempDir dir;
  {
    // The inner scope closes this world before the second one opens the same folder; only what
    // save() wrote is carried over.
    testing_support::HeadlessWorld first(dir.path());
    first->store().set_string("CheckPoint5", "CheckpointB");
    first->store().set_float("CheckPointTime5", 48.0f);
    first->store().save();
  }
  testing_support::GameSession app(dir.path());
  // Set after the session is built, because its constructor clears all three mode flags.
  MenuManager::m1 = true;
  app.mm()._LevelNumber = 5;
  app.mm().LoadLevel(5);
  // Shorter than the loader's full run of about 10.5 s: the checkpoint is already applied but the
  // clock has not moved on, so the time can be compared almost exactly.
  app.run(6.6);
  EXPECT_NEAR(app.mm()._LevelTimer, 48.0f, 1e-4f);
  EXPECT_EQ(app.store().get_string("CurrentCheckpoint"), "CheckpointB");
}

}  // namespace
