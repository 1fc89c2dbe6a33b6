// BodyTrigger: sits on the rider's body and decides how a ride ends. The
// finish line ends it as a win; the ground or untagged scenery ends it as a
// crash; scripted level objects it touches start their tricks. Once the
// finish line is reached the trigger ignores everything for the rest of the
// ride.
//
// The game tells the trigger how its mode finishes and listens to its two
// finish signals; it connects them when it spawns the bike. Nobody connected
// (the test course) means the finish takes the bike from the rider and
// nothing more happens.
#pragma once

#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/signal.h"

class BodyTrigger : public engine::Component {
 public:
  /// What follows the finish line, by the game's mode.
  enum class FinishStyle {
    none,       ///< nothing more (no mode chosen)
    parachute,  ///< mode 1: the engine falls silent and the frame's third child goes at once
    stop,       ///< modes 2 and 3: the camera stops, 1.5 s later the bike, 1 s later on_finished
  };

  /// The `stop` finish: seconds of game time from the line to the bike's
  /// freeze, and from the freeze to on_finished.
  static constexpr double kStopFreezeSeconds = 1.5;
  static constexpr double kStopFinishedSeconds = 1.0;

  bool finish = false;                           ///< the finish line was reached
  FinishStyle finish_style = FinishStyle::none;  ///< set by the game when it spawns the bike

  /// Raised when the rider reaches the finish line, before the bike is taken
  /// from him (the game plays its fanfare and starts its victory effects).
  engine::Signal<> on_finish_line;
  /// Raised at the end of the `stop` finish, 2.5 s of game time after the
  /// line (the game shows its win screen).
  engine::Signal<> on_finished;

  void start() override;
  void on_trigger_enter(engine::Collider& other) override;

  /// The finish sequence of the style (one run per finish).
  engine::Sequence finishcall();
};
