// The headless ride options at work: holds controls on the current bike,
// ends the run after some seconds of riding, and reports how the ride went.
//
// It drives whatever bike is Motorcycle_Controller::Instance, so it serves
// the built-in test course and any level the game loads.
// Headless, it also closes the full-screen ads of the game's ad breaks once
// their close button has appeared (nobody else can, and the game stands
// still behind them).
#pragma once

#include "platform/world.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct RideSettings {
  std::string level;              ///< what is ridden, for the report ("test", "12")
  std::vector<std::string> hold;  ///< controls held from the start: accelerate, brake, back, forward
  std::optional<float> seconds;   ///< game seconds of riding after which the run ends
};

/// The controls --hold accepts, in the order --help lists them.
const std::vector<std::string>& ride_control_names();

class RideDriver {
 public:
  /// `world` must outlive the driver.
  RideDriver(engine::World& world, RideSettings settings);

  /// Runs the driver at the start of every frame (before the physics steps).
  void attach();

  /// The ride so far as one JSON object on one line: level, outcome
  /// ("crashed" once the bike has crashed, "finished" once it crossed the
  /// finish line, else "running"), ride_time (from "GO" in the game),
  /// finish_time (ride_time when the bike crossed the finish line, null
  /// before), distance_to_finish (metres along the ground, null without a
  /// finish),
  /// frames, game_seconds, wall_seconds, bike_x and bike_speed (m/s), and
  /// ads_shown: the ads that came on screen per format (banner,
  /// interstitial, rewarded, rewarded_interstitial, app_open).
  std::string report() const;

  /// Game seconds since the bike first appeared; 0 before.
  double ride_time() const;
  bool crashed() const { return crashed_; }
  bool finished() const { return finished_; }
  /// Seconds the run goes on after the outcome is known, with --seconds.
  static constexpr double kAfterOutcome = 1.0;

  /// Called by the frame hook.
  void tick();

 private:
  // What the report says about the bike.
  struct Sample {
    bool crashed = false;
    bool finished = false;
    float x = 0.0f;
    float speed = 0.0f;
    std::optional<float> distance_to_finish;
  };
  /// The current bike's state, or nothing without a bike.
  std::optional<Sample> sample() const;
  /// True once the ride has begun (and the held controls apply).
  bool riding() const;

  engine::World& world_;
  RideSettings settings_;
  bool accelerate_ = false, brake_ = false, back_ = false, forward_ = false;
  std::optional<double> ride_start_;
  bool crashed_ = false;
  bool finished_ = false;
  mutable engine::ObjectRef finish_;  // the current level's finish, once found
  std::optional<double> ended_at_;
  Sample last_;  // kept in case the bike is gone before the report
  std::chrono::steady_clock::time_point wall_start_;
};

}  // namespace app
