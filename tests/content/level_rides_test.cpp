// Every level can be finished: the game binary rides it headless with the
// demo rider, as `moto-ridge --headless --level N --autopilot --seconds 150
// --report` does, from the start and from each of its checkpoints (a resumed
// ride starts standing, with no run-up), and at another frame rate; the demo
// rider's time earns three stars, close to the target set from it. The two
// gentle first levels of each mode also finish with the throttle held and
// nothing else, and no other level does. A ride repeats exactly, so no level
// depends on luck. A ride that leaves a level (the brake held from the start)
// ends in a crash.
#include "content/level_format.h"
#include "game_flow/game_modes.h"
#include "game_flow/medals.h"
#include "game_flow/menu_manager.h"
#include "ride/body_trigger.h"
#include "support/run_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Under the address sanitizer a ride takes ten times as long. There the
// plain ride of every level still runs (every piece of every level under the
// sanitizers); the rides that only check the levels' content again (from the
// checkpoints, at 50 frames a second, throttle alone, twice over) run in the
// other builds.
#if defined(__SANITIZE_ADDRESS__)
#define MR_CONTENT_RIDES_ONLY_ONCE() GTEST_SKIP() << "ridden in the builds without sanitizers"
#else
#define MR_CONTENT_RIDES_ONLY_ONCE() static_cast<void>(0)
#endif

struct Ride {
  int code = -1;
  nlohmann::json report;  // the --report object (null if none was printed)
  std::string output;     // everything the run printed, for failure messages

  std::string outcome() const { return report.is_object() ? report.value("outcome", "") : "no report"; }
  // What the rider hit, from the game's "Crashed with" line.
  std::string cause() const {
    const auto at = output.find("Crashed with ");
    return at == std::string::npos ? "" : output.substr(at, output.find('\n', at) - at);
  }
};

// The headless ride of level `number` with `controls` ("--autopilot" or
// "--hold ..."), in a fresh data folder; `script` lines run alongside.
Ride ride(int number, const std::string& controls, const std::string& script = "") {
  testing_support::TempDir data;
  std::string args = "--headless --data-dir " + data.path().string() + " --level " + std::to_string(number) + " " +
                     controls + " --seconds 150 --report";
  // A level that failed to load would never start a ride: the frame budget
  // (the count-down and 150 s of riding, with room to spare) ends the run.
  args += " --frames 10000";
  if (!script.empty()) {
    std::ofstream(data / "ride.script") << script;
    args += " --script " + (data / "ride.script").string();
  }
  Ride r;
  const testing_support::GameRun run = testing_support::run_game(MR_GAME_BINARY, args);
  r.code = run.code;
  r.output = run.output;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("{\"level\":", 0) == 0) r.report = nlohmann::json::parse(line, nullptr, false);
  }
  return r;
}

std::vector<std::string> checkpoint_names(int number) {
  const auto read =
      content::read_level_file(std::filesystem::path(MR_SHIPPED_LEVELS) / ("Level" + std::to_string(number) + ".json"));
  std::vector<std::string> names;
  if (!read) return names;
  for (const content::LevelObject& o : read.level->objects) {
    if (o.kind == content::LevelKind::checkpoint) names.push_back(o.name);
  }
  return names;
}

std::optional<medals::Targets> medal_targets(int number) {
  const auto read =
      content::read_level_file(std::filesystem::path(MR_SHIPPED_LEVELS) / ("Level" + std::to_string(number) + ".json"));
  return read ? read.level->medals : std::nullopt;
}

std::string level_name(const testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); }

// The first two levels of each mode ask for nothing but the throttle.
bool gentle(int level) {
  const int first = modes::first_level(modes::mode_of_level(level));
  return level == first || level == first + 1;
}

class LevelRide : public testing::TestWithParam<int> {};

// The targets are set from the demo rider's time: its ride earns three
// stars, within a tenth of the three-star target (a level changed since its
// targets were measured shows here; tools/levelgen/check.py --medals measures
// them again).
TEST_P(LevelRide, DemoRiderFinishesFromTheStartInThreeStarTime) {
  const int number = GetParam();
  const Ride r = ride(number, "--autopilot");
  EXPECT_EQ(r.code, 0);
  ASSERT_EQ(r.outcome(), "finished") << r.cause() << "\n" << r.report.dump();
  const auto targets = medal_targets(number);
  ASSERT_TRUE(targets.has_value());
  ASSERT_TRUE(r.report["finish_time"].is_number()) << r.report.dump();
  // The timer runs on from the line to the win screen.
  const double run_on = modes::mode_of_level(number) == modes::Mode::one
                            ? MenuManager::kMode1WinScreenSeconds
                            : BodyTrigger::kStopFreezeSeconds + BodyTrigger::kStopFinishedSeconds;
  const auto win_time = static_cast<float>(r.report["finish_time"].get<double>() + run_on);
  EXPECT_EQ(medals::stars_for(win_time, targets), 3) << win_time << " s";
  EXPECT_GT(win_time, 0.9f * targets->three_stars) << "the targets are far slower than the demo rider";
}

// Another frame rate lands the rider's controls on other physics steps: a
// fair level forgives that.
TEST_P(LevelRide, DemoRiderFinishesAtFiftyFramesASecond) {
  MR_CONTENT_RIDES_ONLY_ONCE();
  const Ride r = ride(GetParam(), "--autopilot --frame-time 0.02");
  EXPECT_EQ(r.outcome(), "finished") << r.cause() << "\n" << r.report.dump();
}

TEST_P(LevelRide, DemoRiderFinishesFromEveryCheckpoint) {
  MR_CONTENT_RIDES_ONLY_ONCE();
  const int number = GetParam();
  const std::vector<std::string> names = checkpoint_names(number);
  ASSERT_FALSE(names.empty());
  const std::string level = std::to_string(number);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // A checkpoint stored by an earlier ride; the loader resumes from it
    // (and says so in "CurrentCheckpoint") once the level is built.
    const std::string script = "store CheckPoint" + level + " \"" + name + "\"\n" + "store CheckPointTime" + level +
                               " 12.5\n" + "wait 8\n" + "expect store CurrentCheckpoint \"" + name + "\"\n" +
                               "wait 300\n";
    const Ride r = ride(number, "--autopilot", script);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.outcome(), "finished") << r.cause() << "\n" << r.report.dump();
  }
}

// Holding the brake from "GO" reverses the bike off the back of the course:
// no ride can get stuck falling for ever; it ends as a crash within seconds.
TEST_P(LevelRide, HoldingTheBrakeLeavesTheCourseAndEndsInACrash) {
  const Ride r = ride(GetParam(), "--hold brake");
  EXPECT_EQ(r.outcome(), "crashed") << r.report.dump();
  EXPECT_EQ(r.cause(), "Crashed with CourseBounds");
  EXPECT_LT(r.report.value("ride_time", 999.0), 10.0);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelRide, testing::Range(1, 41), level_name);

// The throttle held and nothing else finishes the two first levels of each
// mode and no other: every later level asks for a hop, a lean or an easing
// off somewhere.
TEST_P(LevelRide, TheThrottleAloneFinishesOnlyTheFirstTwoOfAMode) {
  MR_CONTENT_RIDES_ONLY_ONCE();
  const Ride r = ride(GetParam(), "--hold accelerate");
  if (gentle(GetParam())) {
    EXPECT_EQ(r.outcome(), "finished") << r.cause() << "\n" << r.report.dump();
  } else {
    EXPECT_NE(r.outcome(), "finished") << r.report.dump();
  }
}

// The last level of each mode, with the most moving pieces: two rides give
// the same report, frame for frame (only the wall-clock time differs).
class RideRepeats : public testing::TestWithParam<int> {};

TEST_P(RideRepeats, TwoRidesEndAlike) {
  MR_CONTENT_RIDES_ONLY_ONCE();
  Ride first = ride(GetParam(), "--autopilot");
  Ride second = ride(GetParam(), "--autopilot");
  ASSERT_TRUE(first.report.is_object() && second.report.is_object()) << first.output;
  first.report.erase("wall_seconds");
  second.report.erase("wall_seconds");
  EXPECT_EQ(first.report, second.report);
}

INSTANTIATE_TEST_SUITE_P(Levels, RideRepeats, testing::Values(15, 30, 40), level_name);

}  // namespace
