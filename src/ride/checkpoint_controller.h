// CheckPointController: a checkpoint of a level. When the player's bike
// passes through its trigger, the checkpoint lights up (its sound plays, its
// markers swap) and the store remembers it and the ride time for the level,
// so a crash or a later run resumes from here.
//
// The checkpoint object carries a trigger volume, an audio source (disabled
// until reached), child 0 (hidden until reached) and child 1 (shown until
// then), and a name unique within its level.
#pragma once

#include "platform/scene.h"

class CheckPointController : public engine::Component {
 public:
  void on_trigger_enter(engine::Collider& other) override;
};
