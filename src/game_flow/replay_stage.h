// ReplayStage: rides a recorded ride again. On its first frames it builds
// the ride's level and a fresh bike in its scene, where and as the level
// loader does, sets the physics clock where the recording's stood and hands
// the world the recorded frame times; then, at every physics step, it gives
// the bike the recorded controls and what the game did to it. Everything
// else — the physics, the level's moving pieces, the finish and the crash —
// happens again by itself, so the ride comes out the same, bit for bit.
//
// It watches for the finish line, the win screen's moment and a crash, and
// at the end works out the time as the game's level timer read it and
// whether the replay's claim holds. Nothing is stored and nobody is told but
// on_ended's listeners: a ride ridden again earns nothing.
//
// The stage must be made before the level and the bike (in an empty scene,
// or after the old ones were destroyed), so that each physics step reaches
// it before the bike. Its level and bike stay when it is gone; the world's
// own clock comes back when the recording's frames run out or the stage
// goes.
#pragma once

#include "replay/replay.h"

#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/signal.h"

#include <memory>
#include <optional>
#include <string>

class Motorcycle_Controller;
namespace engine {
class RigidBody;
}

class ReplayStage : public engine::Component {
 public:
  struct Result {
    std::string refused;                           ///< why the replay cannot be ridden here; empty: it was ridden
    replay::Ending ending = replay::Ending::none;  ///< what the ride came to when ridden again
    float time = 0.0f;                             ///< its time as the level timer reads it (a win)
    std::string mismatch;      ///< how it differs from what the replay claims; empty: it is the claimed ride
    std::uint32_t frames = 0;  ///< frames ridden again
    std::uint32_t steps = 0;   ///< physics steps in them
    replay::Pose frame_pose;   ///< the bike's frame body at the end, as the physics has it
    bool verified() const { return refused.empty() && mismatch.empty(); }
  };

  /// The ride to ride again; set before the stage's first frame.
  std::shared_ptr<const replay::Replay> ride;

  /// Raised once, after the last recorded frame (or at once when refused).
  engine::Signal<> on_ended;

  bool ended() const { return ended_; }
  /// What came of it; complete once ended().
  const Result& result() const { return result_; }
  /// The level timer of the ride as it goes, seconds.
  float clock() const { return clock_; }
  /// The bike ridden, once made.
  Motorcycle_Controller* bike() const;

  /// Why `ride` cannot be ridden again with these templates (the level's and
  /// the bike's), in a few words; empty if it can.
  static std::string refusal(const replay::Replay& ride, const engine::ObjectTemplate& level,
                             const engine::ObjectTemplate& bike);

  void start() override;
  void fixed_update() override;
  void update() override;
  void on_destroy() override;

 private:
  engine::Sequence build();
  engine::Sequence win_screen_after(double seconds);
  engine::Sequence judge_at_frame_end();
  void refuse(std::string why);
  void apply_commands(std::uint32_t steps_done, std::optional<std::uint32_t> frame);
  void finish();
  std::uint32_t frame() const { return frames_begun_ - 1; }

  Result result_;
  bool ended_ = false;
  engine::Ref<Motorcycle_Controller> bike_;
  engine::Ref<engine::RigidBody> frame_body_;
  std::optional<replay::FrameCursor> cursor_;
  std::uint32_t frames_begun_ = 0;  // recorded frames handed to the world
  bool fresh_frame_ = false;        // this frame is one of them
  float frame_seconds_ = 0.0f;
  std::uint64_t spawn_steps_ = 0;
  std::size_t next_command_ = 0;
  std::size_t next_control_ = 0;
  std::uint8_t controls_ = 0;
  std::size_t next_toggle_ = 0;
  bool timer_running_ = false;
  float clock_ = 0.0f;
  std::optional<std::uint32_t> line_frame_, win_frame_, crash_frame_;
};
