// CheckPointController: a checkpoint of a level. When the player's bike
// passes through its trigger volume while the ride is going, the checkpoint
// lights up (its audio source is enabled, child 1 is hidden and child 0
// shown) and tells the game, which remembers it as the place a restart or a
// later run resumes from.
//
// The checkpoint object carries a trigger volume, an audio source that is
// disabled until reached, child 0 (hidden until reached), child 1 (shown
// until then), and a name unique within its level. The game connects it
// when it spawns the bike; unconnected (no game keeps the ride), a pass does
// nothing.
#pragma once

#include "platform/scene.h"
#include "platform/signal.h"

#include <functional>
#include <string>

class CheckPointController : public engine::Component {
 public:
  /// Asked before a pass counts: whether the ride is still going (false once
  /// the game handles a crash). Empty: no pass counts.
  std::function<bool()> ride_going;
  /// Raised by every pass that counts, after the checkpoint lit up, with the
  /// checkpoint's name (the game stores it, with the ride's time).
  engine::Signal<const std::string&> on_passed;

  void on_trigger_enter(engine::Collider& other) override;
};
