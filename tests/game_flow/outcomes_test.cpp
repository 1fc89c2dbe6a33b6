// How rides end: crash and finish detection, the win and crash screens, the
// ad breaks, next level, play again and skip.
#include "game_fixture.h"
#include "game_flow/medals.h"
#include "ride/body_trigger.h"
#include "ride/camera_controller.h"
#include "ride/motorcycle_controller.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using screens::Screen;
using testing_support::GameFixture;

struct OutcomeTest : GameFixture {
  BodyTrigger& rider_trigger() {
    auto* trigger = mm().Bike->get_component_in_children<BodyTrigger>(true);
    EXPECT_NE(trigger, nullptr);
    return *trigger;
  }
  // A collider of a scenery object the rider's body can touch.
  engine::Collider& scenery(const char* name, const char* tag) {
    engine::Object& o = world().scene().create(name);
    o.set_tag(tag);
    o.set_position({0, -50, 0});
    return o.add_component<engine::BoxCollider>();
  }
  void touch(const char* name, const char* tag) { rider_trigger().on_trigger_enter(scenery(name, tag)); }
};

TEST_F(OutcomeTest, AnUntaggedWallCrashesTheRiderAndOpensTheCrashScreen) {
  ride_level(5);
  touch("Wall", "Untagged");
  EXPECT_TRUE(world().log().contains("Crashed with Wall"));
  EXPECT_TRUE(Motorcycle_Controller::Instance->crashed);
  EXPECT_TRUE(mm()._Crashed);
  EXPECT_TRUE(mm()._CrashedScreen->active_self());
  EXPECT_TRUE(mm()._CrashedSubScreen->active_self());
  EXPECT_FALSE(mm()._GameScreen2->active_self()) << "the timer stops";
  EXPECT_EQ(world().audio().times_played("crash"), 1);
  const std::size_t asked = interstitial_requests();
  run(1.6);  // the ad break: 0.5 s, then the crash screen's 1.5 s... not yet
  EXPECT_EQ(interstitial_requests(), asked);
  run(0.5);
  EXPECT_EQ(interstitial_requests(), asked + 1);
  EXPECT_TRUE(banner_wanted(1));
  EXPECT_TRUE(banner_wanted(2));
  EXPECT_FALSE(panel(Screen::ad_loading_notice)->active_self());
}

TEST_F(OutcomeTest, TheFinishLineAfterACrashDoesNothingAndAfterTheFinishTheGroundIsSafe) {
  ride_level(5);
  touch("Rock", "Ground");
  ASSERT_TRUE(Motorcycle_Controller::Instance->crashed);
  touch("FinishLine", "Finish");
  EXPECT_FALSE(rider_trigger().finish);
  EXPECT_EQ(world().audio().times_played("win_fanfare"), 0);

  ride_level(5);
  touch("FinishLine", "Finish");
  EXPECT_TRUE(rider_trigger().finish);
  touch("Ground2", "Ground");
  EXPECT_FALSE(Motorcycle_Controller::Instance->crashed) << "the trigger is latched after the finish";
}

TEST_F(OutcomeTest, ModeOneFinishShowsTheParachuteThenTheWinScreen) {
  ride_level(5);
  const std::size_t asked = interstitial_requests();
  engine::Object& chute = *mm().victoryeffects;
  touch("FinishLine", "Finish");
  EXPECT_EQ(world().audio().times_played("win_fanfare"), 1);
  EXPECT_TRUE(chute.active_self());
  EXPECT_EQ(chute.parent(), nullptr) << "the parachute leaves the bike";
  EXPECT_FALSE(Motorcycle_Controller::Instance->isControllable);
  auto* follow = world().scene().find("PlayerCamera")->get_component<CameraController>();
  EXPECT_TRUE(follow->enabled()) << "mode 1 keeps following";
  run(4.4);
  EXPECT_FALSE(mm()._WinScreen->active_self());
  const float timer_before_win = mm()._LevelTimer;
  run(0.2);
  EXPECT_TRUE(mm()._WinScreen->active_self());
  EXPECT_GE(mm()._LevelTimer, timer_before_win) << "the timer ran until the win screen";
  EXPECT_EQ(text(mm()._WinLabel), "YOUR TIME: " + text(mm()._TimeLabel));
  EXPECT_EQ(store().get_int("levelMax"), 6);
  EXPECT_NEAR(store().get_float("best5"), mm()._LevelTimer, 1e-4f);
  run(1.6);
  EXPECT_EQ(interstitial_requests(), asked + 1);
  EXPECT_TRUE(banner_wanted(1) && banner_wanted(2));

  // On to the next level: the parachute left behind goes with its bike.
  const engine::ObjectRef left_behind(&chute);
  mm().LoadNextLevelButtonPress();
  run(12.0);
  EXPECT_EQ(mm()._LevelNumber, 6);
  EXPECT_FALSE(left_behind);
  ASSERT_TRUE(mm().victoryeffects);
  EXPECT_NE(mm().victoryeffects->parent(), nullptr) << "the new bike carries its own, hidden";
  EXPECT_FALSE(mm().victoryeffects->active_self());
}

TEST_F(OutcomeTest, ModeTwoAndThreeFinishStopTheCameraThenFreezeTheBike) {
  ride_level(31);
  touch("FinishLine", "Finish");
  auto* follow = world().scene().find("PlayerCamera")->get_component<CameraController>();
  EXPECT_FALSE(follow->enabled());
  EXPECT_TRUE(mm().victoryeffects2->active_self());
  EXPECT_FALSE(mm().victoryeffects->active_self()) << "the parachute stays on the bike, hidden";
  EXPECT_NE(mm().victoryeffects->parent(), nullptr);
  auto* frame = mm().bikebody->get_component<engine::RigidBody>();
  run(1.4);
  EXPECT_FALSE(frame->is_kinematic());
  run(0.2);
  EXPECT_TRUE(frame->is_kinematic()) << "frozen 1.5 s after the line";
  run(0.8);
  EXPECT_FALSE(mm()._WinScreen->active_self());
  run(0.3);
  EXPECT_TRUE(mm()._WinScreen->active_self());
  EXPECT_TRUE(follow->enabled()) << "the win screen turns the follow back on";
  EXPECT_EQ(store().get_int("levelMax2"), 32);
}

// A restart, a level load or the way home in the seconds between the finish
// line and the win screen calls the win screen off, in every mode; what the
// line earned is kept as the win screen would have stored it: the unlock,
// the best time (the timer as it would have read there), no checkpoint.
TEST_F(OutcomeTest, LeavingBeforeTheWinScreenCallsItOffButKeepsTheFinish) {
  const struct {
    int level;
    const char* way;
    const char* unlock_key;
    double to_win_screen;
  } cases[] = {
      {5, "restart", "levelMax", 4.5},   {5, "level load", "levelMax", 4.5}, {5, "home", "levelMax", 4.5},
      {16, "restart", "levelMax1", 2.5}, {31, "restart", "levelMax2", 2.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " " + c.way);
    ride_level(c.level);
    run(1.0);
    const std::string n = std::to_string(c.level);
    store().set_string("CheckPoint" + n, "CheckpointA");
    store().set_float("CheckPointTime" + n, 0.5f);
    store().remove("best" + n);
    touch("FinishLine", "Finish");
    const float at_line = mm()._LevelTimer;
    run(1.0);
    if (std::string(c.way) == "restart") mm().Restart();
    if (std::string(c.way) == "level load") mm().LoadLevel(c.level + 1);
    if (std::string(c.way) == "home") mm().ButtonFunction("Home");
    bool win_screen = false;
    for (int i = 0; i < 60 * 8; ++i) {
      hw.frames(1);
      win_screen = win_screen || (mm()._WinScreen && mm()._WinScreen->active_self());
    }
    EXPECT_FALSE(win_screen);
    EXPECT_EQ(store().get_int(c.unlock_key), c.level + 1);
    EXPECT_NEAR(store().get_float("best" + n), at_line + c.to_win_screen, 0.05);
    EXPECT_EQ(store().get_int("stars" + n), 3) << "a level without targets gives every finish three stars";
    EXPECT_FALSE(store().has("CheckPoint" + n));
  }
}

// The win screen lights the stars the ride's time earns against the level's
// targets; the store keeps the most a ride of the level has earned.
TEST_F(OutcomeTest, ASlowRideEarnsFewerStarsThanAFastOneAndStoredStarsNeverGoDown) {
  const struct {
    double ride_seconds;  // waiting before the line (the timer has run about 1 s); the win screen is 4.5 s on
    int stars;            // what the ride earns
    int stored;           // what the store keeps afterwards
  } rides[] = {{20.0, 1, 1}, {8.0, 2, 2}, {30.0, 0, 2}, {1.0, 3, 3}, {7.0, 2, 3}};
  for (const auto& r : rides) {
    SCOPED_TRACE(r.ride_seconds);
    ride_level(5);
    engine::Object* level = world().scene().find_with_tag("Level");
    ASSERT_NE(level, nullptr);
    level->add_component<LevelMedals>().targets = {8.0f, 15.0f, 30.0f};
    run(r.ride_seconds);
    touch("FinishLine", "Finish");
    run(4.6);
    ASSERT_TRUE(mm()._WinScreen->active_self());
    ASSERT_EQ(mm()._WinStars.size(), 3u);
    int lit = 0;
    for (const engine::ObjectRef& star : mm()._WinStars) lit += star->active_self() ? 1 : 0;
    EXPECT_EQ(lit, r.stars) << "timer " << mm()._LevelTimer;
    EXPECT_EQ(store().get_int("stars5"), r.stored);
  }
}

TEST_F(OutcomeTest, ACrashWhilePausedIsIgnored) {
  ride_level(5);
  mm().PausePressed();
  mm().Crashed();
  EXPECT_FALSE(mm()._Crashed);
  EXPECT_FALSE(mm()._CrashedScreen->active_self());
}

TEST_F(OutcomeTest, EverySecondCrashOffersTheCheckpoint) {
  const bool expected[] = {false, true, false, true};
  for (bool usable : expected) {
    ride_level(5);
    mm().Checkpoint->set_interactable(false);  // as the last restart left it
    touch("Wall", "Untagged");
    EXPECT_EQ(mm().Checkpoint->interactable(), usable);
  }
}

TEST_F(OutcomeTest, TheWinScreenSaysNewBestOnlyWhenTheStoredBestWasBeaten) {
  const struct {
    const char* stored;  // the level's best before the ride, or none
    bool new_best;
  } cases[] = {{nullptr, false}, {"9999", true}, {"0.001", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "no best yet");
    ride_level(5);
    if (c.stored) {
      store().set_float("best5", std::stof(c.stored));
    } else {
      store().remove("best5");
    }
    mm().Finished();
    ASSERT_TRUE(mm()._NewBest);
    EXPECT_EQ(mm()._NewBest->active_in_hierarchy(), c.new_best);
  }
}

// The crash screen keeps the middle of the view free, where the wreck
// tumbles, and the win box keeps clear of the bike a quarter of the way
// across; neither covers the banners' places (the bottom centre, and the
// two top corners that come with these screens).
TEST_F(OutcomeTest, TheEndScreensLeaveTheWreckTheBikeAndTheBannersInView) {
  auto box_of = [](const engine::Object& o) { return o.get_component<engine::UiRect>()->box(); };
  auto overlaps = [](const engine::UiBox& a, const engine::UiBox& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
  };
  const engine::UiBox banners[] = {
      {{358.0f, 630.0f}, {922.0f, 720.0f}}, {{0.0f, 0.0f}, {563.0f, 90.0f}}, {{717.0f, 0.0f}, {1280.0f, 90.0f}}};
  const engine::UiBox wreck{{300.0f, 230.0f}, {1100.0f, 520.0f}};
  const engine::UiBox bike{{250.0f, 300.0f}, {450.0f, 470.0f}};
  ride_level(5);
  touch("Wall", "Untagged");
  ASSERT_TRUE(mm()._CrashedSubScreen->active_in_hierarchy());
  for (const engine::Object* part : mm()._CrashedSubScreen->children()) {
    SCOPED_TRACE(part->name());
    if (part->name() == "Title" || part->name() == "CrashedLabel") continue;  // words over the view, no box
    EXPECT_FALSE(overlaps(box_of(*part), wreck));
    for (const engine::UiBox& b : banners) EXPECT_FALSE(overlaps(box_of(*part), b));
  }
  const engine::UiBox win = box_of(*mm()._WinScreen->find_child("Box"));
  EXPECT_FALSE(overlaps(win, bike));
  for (const engine::UiBox& b : banners) EXPECT_FALSE(overlaps(win, b));
}

TEST_F(OutcomeTest, NextAfterTheLastLevelOfAModeOpensTheModeSelect) {
  ride_level(15);
  mm().Finished();
  mm().LoadNextLevelButtonPress();
  hw.frames(2);
  EXPECT_TRUE(mm()._ModeSelect->active_self());
  EXPECT_FALSE(Motorcycle_Controller::Instance) << "the bike is gone at once";
  EXPECT_EQ(mm().running_sequences("LoadLevelCoroutine"), 0u);
}

TEST_F(OutcomeTest, SkipOnLevelFifteenLoadsSixteenAndUnlocksWithoutABestTime) {
  ride_level(15);
  touch("Wall", "Untagged");
  mm().SkipLevel();
  EXPECT_EQ(mm()._LevelNumber, 16);
  EXPECT_EQ(store().get_int("levelMax"), 16);
  EXPECT_FALSE(store().has("best15"));
  EXPECT_FALSE(mm().skiplevelbutton->active_self());
  run_until_loaded();
  EXPECT_TRUE(MenuManager::m1) << "the mode stays";
  EXPECT_EQ(text(mm()._LevelLabel), "Level 16");
  // The skip is offered once per visit of the Game scene.
  world().scene().load("Game");
  hw.frames(2);
  EXPECT_TRUE(mm().skiplevelbutton->active_self());
}

TEST_F(OutcomeTest, ASecondAdFacadeInALaterSceneRemovesItself) {
  AdsController* first = AdsController::Instance.get();
  content::add_ad_objects(world().scene());
  hw.frames(1);
  EXPECT_EQ(AdsController::Instance.get(), first);
  int facades = 0;
  int managers = 0;
  world().scene().each_object([&](engine::Object& o) {
    facades += o.get_component<AdsController>() ? 1 : 0;
    managers += o.get_component<AdmobManager>() ? 1 : 0;
  });
  EXPECT_EQ(facades, 1);
  EXPECT_EQ(managers, 1) << "the second facade's manager goes with it";
}

TEST_F(OutcomeTest, NextAfterTheGamesLastLevelOpensTheModeSelect) {
  ride_level(40);
  mm().Finished();
  mm().LoadNextLevel(true);
  hw.frames(2);
  EXPECT_EQ(mm()._LevelNumber, 41);
  EXPECT_TRUE(mm()._ModeSelect->active_self());
}

}  // namespace
