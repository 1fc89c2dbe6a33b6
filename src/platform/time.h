// Frame time, game time and the global time scale.
//
// Game time is real time scaled by the time scale; at scale 0 game time stands
// still (no physics step runs, game-time waits do not advance) while real time
// goes on. Inside a physics-step hook the frame time is the fixed step.
//
// Besides the game's own time scale, game time can be held: while anything
// holds it (on the desktop, a full-screen ad or the ad consent panel, as a
// phone pauses the app while one is in front) frames carry no game time,
// whatever the scale, and the scale itself is left as the game set it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Time {
 public:
  static constexpr float kFixedStep = 0.02f;        ///< seconds per physics step
  static constexpr float kMaxFrameTime = 1.0f / 3;  ///< longest frame, in real seconds
  static constexpr int kMaxFixedSteps = 16;         ///< physics steps in one frame at most

  /// This frame's game seconds (scaled), or the fixed step inside a
  /// physics-step hook.
  float delta() const { return in_fixed_step_ ? kFixedStep : delta_; }
  /// This frame's real seconds, capped like the scaled time.
  float unscaled_delta() const { return unscaled_delta_; }
  float fixed_delta() const { return kFixedStep; }

  /// The global time scale; 1 by default, never negative.
  float scale() const { return scale_; }
  void set_scale(float scale) { scale_ = scale < 0.0f ? 0.0f : scale; }

  /// Holds game time still (`on`) or lets go of it, for `holder` (a name,
  /// e.g. "AdNetwork"). From the next frame on, while any holder holds it,
  /// frames carry no game time: no physics step runs and game-time waits
  /// stand still; real time and real-time waits go on. Holding twice for one
  /// holder is one hold; letting go of a hold not held does nothing.
  void hold(std::string_view holder, bool on);
  /// True while any holder holds game time.
  bool held() const { return !holders_.empty(); }

  /// Game seconds since the world began.
  double time() const { return time_; }
  /// Real seconds since the world began.
  double real_time() const { return real_time_; }
  /// Frames begun so far; 0 before the first frame.
  std::uint64_t frame() const { return frame_; }
  /// True while the physics steps of a frame run.
  bool in_fixed_step() const { return in_fixed_step_; }
  /// Physics steps this frame runs.
  int frame_steps() const { return frame_steps_; }
  /// Physics steps begun since the world began (inside a step, it counts).
  std::uint64_t fixed_steps() const { return fixed_steps_; }
  /// Game seconds that have passed but not been stepped yet (less than a
  /// step, as a rule): the phase of the physics clock against the frames.
  double step_remainder() const { return accumulator_; }
  /// Sets that phase (never negative): a replay starts its physics clock
  /// where the recorded ride's stood, so its steps fall in the same frames.
  void set_step_remainder(double seconds) { accumulator_ = seconds < 0.0 ? 0.0 : seconds; }

  // --- Engine side --------------------------------------------------------
  /// Starts a frame that took `real_seconds`; returns the number of physics
  /// steps it owes.
  int begin_frame(float real_seconds);
  void set_in_fixed_step(bool on) { in_fixed_step_ = on; }
  /// Counts a physics step as begun.
  void count_fixed_step() { ++fixed_steps_; }

 private:
  float delta_ = 0.0f;
  float unscaled_delta_ = 0.0f;
  float scale_ = 1.0f;
  double time_ = 0.0;
  double real_time_ = 0.0;
  double accumulator_ = 0.0;
  std::uint64_t frame_ = 0;
  std::uint64_t fixed_steps_ = 0;
  int frame_steps_ = 0;
  bool in_fixed_step_ = false;
  std::vector<std::string> holders_;  // who holds game time now; a handful at most
};

}  // namespace engine
