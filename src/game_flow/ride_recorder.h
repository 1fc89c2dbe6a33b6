// RideRecorder: records the ride of one bike as a replay while it is
// ridden. The bike tells it the controls of each physics step and what the
// game does to it (its signals); the game manager tells it each frame's game
// seconds and whether the level timer ran, and how the ride ended. It also
// samples where the bike's parts are as the timer runs, for the ghost.
//
// Recording reads what happens and changes nothing: no physics call, no
// random number, no store write. A ride is recorded from the frame after
// its bike appeared until the frame its ending came in.
#pragma once

#include "replay/replay.h"
#include "ride/bike_controls.h"

#include "platform/scene.h"
#include "platform/world.h"

#include <array>
#include <memory>
#include <string>

class Motorcycle_Controller;

class RideRecorder {
 public:
  /// Game seconds of the level timer between two ghost samples: a wheel at
  /// full spin turns less than half a turn between them.
  static constexpr float kGhostInterval = 0.04f;

  /// Where the ride starts; the rest of a replay's start comes from the world.
  struct Start {
    int level = 0;
    std::string level_source;  ///< the level template's source()
    std::string bike_source;   ///< the bike template's source()
    std::string checkpoint;    ///< the checkpoint resumed; empty: the start
    float start_time = 0.0f;   ///< the level timer as the ride begins
  };

  /// Begins a new recording (the last one is dropped) of `bike`, which
  /// appeared in `world` in this frame. The world must outlive the
  /// recording; the bike is held by handle.
  void begin(engine::World& world, const Start& start, Motorcycle_Controller& bike);
  /// Drops the recording.
  void stop();

  /// The bike's controls in the physics step now running.
  void step(ride::BikeControls controls);
  /// What the game did to the bike just now.
  void command(ride::BikeCommand command);
  /// This frame's game seconds, whether the level timer ran in it, and the
  /// timer after it. Call once a frame, after the timer's update.
  void frame(float seconds, bool timer_ran, float timer);
  /// The ride ended: the recording keeps the frames up to this frame's
  /// and then is complete. `time` is the level timer the game gave it.
  void end(replay::Ending ending, float time);

  /// A recording is going on or complete.
  bool recording() const { return world_ != nullptr; }
  /// The level of the ride recorded.
  int level() const { return replay_.level; }
  /// Its ending came and its last frame is recorded.
  bool complete() const;
  /// The recording so far (a copy), or null if there is none or it broke
  /// (a frame went unrecorded).
  std::shared_ptr<const replay::Replay> replay() const;

 private:
  std::uint32_t frame_index() const;
  void sample(float timer);

  engine::World* world_ = nullptr;
  replay::Replay replay_;
  std::array<engine::ObjectRef, replay::kGhostParts> parts_;
  std::uint64_t spawn_frame_ = 0;
  std::uint64_t spawn_steps_ = 0;
  std::uint32_t frames_ = 0;  // frames recorded
  std::uint8_t controls_ = 0;
  bool timer_running_ = false;
  bool ended_ = false;
  std::uint32_t end_frame_ = 0;
  bool broken_ = false;
};
