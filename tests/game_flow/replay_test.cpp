// Replays of rides in the game: a ride recorded as it is ridden, ridden
// again on a stage of its own, comes out the same, bit for bit; a replay
// that is not that ride is refused or fails; a win's new best time keeps its
// ride, whose ghost rides beside the next ride and changes nothing of it;
// WATCH rides the ride just finished again and stores nothing.
#include "game_fixture.h"
#include "game_flow/best_rides.h"
#include "game_flow/ghost_rider.h"
#include "game_flow/replay_stage.h"
#include "platform/file.h"
#include "replay/replay_file.h"
#include "ride/body_trigger.h"
#include "ride/demo_rider.h"
#include "ride/motorcycle_controller.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>

namespace {

using testing_support::GameFixture;
using testing_support::GameSession;
using testing_support::HeadlessWorld;

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

bool same_pose(const replay::Pose& a, const replay::Pose& b) {
  return std::memcmp(&a.position, &b.position, sizeof a.position) == 0 &&
         std::memcmp(&a.rotation, &b.rotation, sizeof a.rotation) == 0;
}

replay::Pose frame_pose() {
  const Motorcycle_Controller& bike = *Motorcycle_Controller::Instance;
  return {bike.body->position(), bike.body->rotation()};
}

// Rides `ride` again on a stage in a world of its own, as
// `moto-ridge --verify-replay` does, with the game session's levels.
ReplayStage::Result ride_again(const replay::Replay& ride) {
  HeadlessWorld stage_world;
  content::register_resources(stage_world.world());
  testing_support::add_test_levels(stage_world.world());
  auto& stage = stage_world->scene().create("Stage").add_component<ReplayStage>();
  stage.ride = std::make_shared<const replay::Replay>(ride);
  for (std::uint32_t i = 0; i < ride.frame_count() + 10 && !stage.ended(); ++i) stage_world.frames(1);
  EXPECT_TRUE(stage.ended());
  return stage.result();
}

// A ride of the demo rider (as --autopilot) until the win screen opens,
// with a pause of `pause` seconds or the brake held for `brake` seconds,
// 4 s into the ride: the bike's frame as the win screen opens.
replay::Pose ride_to_win(GameSession& game, double pause = 0.0, double brake = 0.0) {
  engine::Object& pilot = game.world().scene().create("Autopilot");
  pilot.add_component<DemoRider>();
  const float slow_from = game.mm()._LevelTimer + 4.0f;
  bool paused = pause <= 0.0;
  const double until = game.world().time().time() + 150.0;
  while (game.world().time().time() < until && !game.mm()._WinScreen->active_self()) {
    const float t = game.mm()._LevelTimer;
    if (!paused && t > slow_from) {
      game.mm().PausePressed();
      game.run(pause);
      game.mm().PausePressed();
      paused = true;
    }
    if (t > slow_from && t < slow_from + static_cast<float>(brake)) {
      // After the rider's own choice for the frame: the steps to come brake.
      Motorcycle_Controller::Instance->accelerate = false;
      Motorcycle_Controller::Instance->brake = true;
    }
    game.hw.frames(1);
  }
  game.world().scene().destroy(pilot);
  EXPECT_TRUE(game.mm()._WinScreen->active_self()) << "the ride ends with a win";
  return frame_pose();
}

struct ReplayTest : GameFixture {};

// Level 10 (mode 1, the parachute) has the most moving pieces of mode 1;
// level 22 (mode 2) stops the bike after the line. A pause holds the ride
// in the middle.
TEST_F(ReplayTest, AWinRiddenAgainIsTheSameRideBitForBit) {
  for (const int level : {10, 22}) {
    SCOPED_TRACE(level);
    ride_level(level);
    const replay::Pose end = ride_to_win(*this, 1.0);
    const auto ride = mm().last_ride();
    ASSERT_NE(ride, nullptr);
    EXPECT_EQ(ride->ending, replay::Ending::win);
    EXPECT_EQ(bits(ride->time), bits(mm()._LevelTimer)) << "the time the win screen shows";
    EXPECT_EQ(ride->commands.size(), 3u) << "GO and the pause";

    const ReplayStage::Result again = ride_again(*ride);
    EXPECT_TRUE(again.verified()) << again.refused << again.mismatch;
    EXPECT_EQ(again.ending, replay::Ending::win);
    EXPECT_EQ(bits(again.time), bits(mm()._LevelTimer));
    EXPECT_TRUE(same_pose(end, again.frame_pose)) << end.position.x << " vs " << again.frame_pose.position.x;
  }
}

TEST_F(ReplayTest, ARideResumedAtACheckpointStartsThereWithItsTimeAndRidesAgainAlike) {
  store().set_string("CheckPoint10", "CheckPoint2");
  store().set_float("CheckPointTime10", 31.25f);
  ride_level(10);
  const replay::Pose end = ride_to_win(*this);
  const auto ride = mm().last_ride();
  ASSERT_NE(ride, nullptr);
  EXPECT_EQ(ride->checkpoint, "CheckPoint2");
  EXPECT_EQ(ride->start_time, 31.25f);
  const ReplayStage::Result again = ride_again(*ride);
  EXPECT_TRUE(again.verified()) << again.refused << again.mismatch;
  EXPECT_EQ(bits(again.time), bits(mm()._LevelTimer));
  EXPECT_TRUE(same_pose(end, again.frame_pose));
}

TEST_F(ReplayTest, ACrashRiddenAgainCrashesAlike) {
  ride_level(10);
  // Full throttle and leaning back from "GO": over the back it goes.
  for (int i = 0; i < 60 * 20 && !mm()._Crashed; ++i) {
    Motorcycle_Controller::Instance->accelerate = Motorcycle_Controller::Instance->left = true;
    hw.frames(1);
  }
  ASSERT_TRUE(mm()._Crashed);
  const replay::Pose end = frame_pose();
  const auto ride = mm().recorder().replay();
  ASSERT_TRUE(mm().recorder().complete());
  EXPECT_EQ(ride->ending, replay::Ending::crash);
  const ReplayStage::Result again = ride_again(*ride);
  EXPECT_TRUE(again.verified()) << again.refused << again.mismatch;
  EXPECT_EQ(again.ending, replay::Ending::crash);
  EXPECT_TRUE(same_pose(end, again.frame_pose));
}

// A replay that does not fit the game is refused with its reason before it
// is ridden; one whose claim or inputs were edited (and re-signed) is
// ridden and fails.
TEST_F(ReplayTest, AReplayThatIsNotTheRideItClaimsIsRefusedOrFails) {
  ride_level(22);
  ride_to_win(*this);
  const replay::Replay ride = *mm().last_ride();
  const struct {
    const char* what;
    std::function<void(replay::Replay&)> edit;
    const char* refused;   // the reason it is refused, or
    const char* mismatch;  // what differs once ridden
  } cases[] =
      {
          {"another level's number", [](replay::Replay& r) { r.level = 23; }, "another version of Level 23", ""},
          {"a changed level", [](replay::Replay& r) { r.level_source = "0000000000000000"; },
           "another version of Level 22", ""},
          {"another bike", [](replay::Replay& r) { r.bike_source = "bike physics 0"; }, "another bike", ""},
          {"a level the game has not", [](replay::Replay& r) { r.level = 99; }, "cannot be loaded", ""},
          {"a checkpoint the level has not", [](replay::Replay& r) { r.checkpoint = "Nowhere"; }, "no checkpoint", ""},
          {"a faster time claimed", [](replay::Replay& r) { r.time -= 1.0f; }, "", "its time is"},
          {"the timer stopped for a second",
           [](replay::Replay& r) {
    r.clock.insert(r.clock.begin() + 1, {400, 460});
           },
           "", "stops without a pause"},
          {"a control edited",
           [](replay::Replay& r) {
    r.controls.erase(r.controls.begin() + static_cast<std::ptrdiff_t>(r.controls.size() / 2));
           },
           "", " "},
    };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    replay::Replay edited = ride;
    c.edit(edited);
    const ReplayStage::Result again = ride_again(edited);
    EXPECT_FALSE(again.verified());
    EXPECT_NE(again.refused.find(c.refused), std::string::npos) << again.refused;
    if (*c.mismatch) { EXPECT_NE(again.mismatch.find(c.mismatch), std::string::npos) << again.mismatch; }
  }
}

TEST(BestRides, TheBestRideIsKeptAndReplacedOnlyByABetterTime) {
  testing_support::TempDir data;
  GameSession game(data.path());
  const auto path = replay::best_ride_path(data.path(), 5);
  auto kept = [&] { return engine::read_file(path, replay::kMaxFileBytes, nullptr).value_or(""); };

  game.ride_level(5);
  ride_to_win(game, 0.0, 1.0);  // slowed by the brake
  const std::string first = kept();
  const replay::DecodeResult slow = replay::decode(first);
  ASSERT_TRUE(slow) << slow.error;
  EXPECT_EQ(bits(slow.replay->time), bits(game.store().get_float("best5")));

  game.mm().PlayAgain();
  game.run_until_loaded();
  ride_to_win(game);  // the same ride without the brake: faster
  const replay::DecodeResult fast = replay::decode(kept());
  ASSERT_TRUE(fast);
  EXPECT_LT(fast.replay->time, slow.replay->time);
  EXPECT_EQ(bits(fast.replay->time), bits(game.store().get_float("best5")));
  EXPECT_TRUE(ride_again(*fast.replay).verified());

  const std::string best = kept();
  game.mm().PlayAgain();
  game.run_until_loaded();
  ride_to_win(game, 0.0, 1.0);  // slower again: the best ride stays
  EXPECT_EQ(kept(), best);
}

TEST(BestRides, ARestartBetweenTheLineAndTheWinScreenKeepsTheRideAsItsTimeIsStored) {
  testing_support::TempDir data;
  GameSession game(data.path());
  game.ride_level(5);
  engine::Object& pilot = game.world().scene().create("Autopilot");
  pilot.add_component<DemoRider>();
  auto* trigger = game.mm().Bike->get_component_in_children<BodyTrigger>(true);
  for (int i = 0; i < 60 * 100 && !trigger->finish; ++i) game.hw.frames(1);
  ASSERT_TRUE(trigger->finish);
  game.run(1.0);
  game.mm().Restart();
  game.hw.frames(2);
  const replay::DecodeResult kept = replay::read_file(replay::best_ride_path(data.path(), 5));
  ASSERT_TRUE(kept) << kept.error;
  EXPECT_EQ(kept.replay->ending, replay::Ending::early_win);
  EXPECT_EQ(bits(kept.replay->time), bits(game.store().get_float("best5")));
  const ReplayStage::Result again = ride_again(*kept.replay);
  EXPECT_TRUE(again.verified()) << again.refused << again.mismatch << " frames " << kept.replay->frame_count();
  EXPECT_EQ(again.ending, replay::Ending::early_win);
}

// The next ride of the level has the ghost of the best one beside it: at
// each reading of the timer it stands where the best ride's bike stood. It
// touches nothing: the ride beside it, ridden again without it, is the
// same ride. The settings turn it off.
TEST(BestRides, TheGhostRidesBesideTheNextRideAndChangesNothing) {
  testing_support::TempDir data;
  GameSession game(data.path());
  game.ride_level(22);
  ride_to_win(game);
  const replay::Replay best = *replay::read_file(replay::best_ride_path(data.path(), 22)).replay;

  game.mm().PlayAgain();
  game.run_until_loaded();
  engine::Object* ghost_object = game.world().scene().find("Ghost");
  ASSERT_NE(ghost_object, nullptr);
  const auto* ghost = ghost_object->get_component<GhostRider>();
  ASSERT_GT(ghost->pieces(), 10u) << "the bike's and the rider's meshes";
  EXPECT_TRUE(ghost_object->get_components_in_children<engine::Collider>(true).empty()) << "no collisions";
  game.run(3.0);
  const auto at = replay::ghost_at(best.ghost, game.mm()._LevelTimer);
  const float ghost_x = ghost_object->child(0)->position().x;
  EXPECT_NEAR(ghost_x, at[0].position.x, 2.0f) << "with the frame's looks";

  // This ride, beside the ghost, is ridden without it and ends alike.
  game.mm().PausePressed();
  game.run(0.5);
  game.mm().PausePressed();
  ride_to_win(game);
  const ReplayStage::Result again = ride_again(*game.mm().last_ride());
  EXPECT_TRUE(again.verified()) << again.mismatch;

  game.mm().GhostButton();
  EXPECT_EQ(game.store().get_int(best_rides::kGhostKey, 1), 0);
  EXPECT_EQ(game.text(game.mm()._GhostLabel), "GHOST: OFF");
  game.mm().PlayAgain();
  game.run_until_loaded();
  EXPECT_EQ(game.world().scene().find("Ghost"), nullptr);
}

TEST_F(ReplayTest, WatchRidesTheRideJustFinishedAgainAndStoresNothing) {
  ride_level(22);
  ride_to_win(*this);
  const float time = mm()._LevelTimer;
  std::vector<std::pair<std::string, std::string>> before;
  for (const std::string& key : store().keys()) before.emplace_back(key, engine::store_value_text(*store().value(key)));

  mm().WatchReplay();
  EXPECT_TRUE(mm().watching());
  EXPECT_FALSE(mm()._WinScreen->active_self());
  run(5.0);
  EXPECT_TRUE(mm()._ReplayScreen->active_self());
  EXPECT_NE(text(mm()._ReplayTimeLabel), "00:00:00") << "the watched ride's timer runs";
  // A full-screen ad holds the game's time for a while: the watch waits.
  world().time().hold("Ad", true);
  hw.frames(2);  // the label shows the frame before's timer
  const std::string under_the_ad = text(mm()._ReplayTimeLabel);
  hw.frames(30);
  EXPECT_EQ(text(mm()._ReplayTimeLabel), under_the_ad);
  world().time().hold("Ad", false);
  for (int i = 0; i < 60 * 120 && mm().watching(); ++i) hw.frames(1);
  EXPECT_FALSE(mm().watching());
  ASSERT_TRUE(mm().watched().has_value());
  EXPECT_TRUE(mm().watched()->verified()) << mm().watched()->mismatch;
  EXPECT_EQ(bits(mm().watched()->time), bits(time));
  EXPECT_TRUE(mm()._WinScreen->active_self()) << "back to the win screen";
  EXPECT_FALSE(mm()._ReplayScreen->active_self());

  std::vector<std::pair<std::string, std::string>> after;
  for (const std::string& key : store().keys()) after.emplace_back(key, engine::store_value_text(*store().value(key)));
  EXPECT_EQ(after, before);
}

}  // namespace
