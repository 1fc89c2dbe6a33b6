// Frame time, game time and the global time scale.
//
// Game time is real time scaled by the time scale; at scale 0 game time stands
// still (no physics step runs, game-time waits do not advance) while real time
// goes on. Inside a physics-step hook the frame time is the fixed step.
#pragma once

#include <cstdint>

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

  /// Game seconds since the world began.
  double time() const { return time_; }
  /// Real seconds since the world began.
  double real_time() const { return real_time_; }
  /// Frames begun so far; 0 before the first frame.
  std::uint64_t frame() const { return frame_; }
  /// True while the physics steps of a frame run.
  bool in_fixed_step() const { return in_fixed_step_; }

  // --- Engine side --------------------------------------------------------
  /// Starts a frame that took `real_seconds`; returns the number of physics
  /// steps it owes.
  int begin_frame(float real_seconds);
  void set_in_fixed_step(bool on) { in_fixed_step_ = on; }

 private:
  float delta_ = 0.0f;
  float unscaled_delta_ = 0.0f;
  float scale_ = 1.0f;
  double time_ = 0.0;
  double real_time_ = 0.0;
  double accumulator_ = 0.0;
  std::uint64_t frame_ = 0;
  bool in_fixed_step_ = false;
};

}  // namespace engine
