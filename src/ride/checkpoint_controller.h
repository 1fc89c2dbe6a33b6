// CheckPointController: a checkpoint of a level. When the player's bike
// passes through its trigger volume, the checkpoint lights up (its audio
// source is enabled, child 1 is hidden and child 0 shown) and the store
// remembers its name and the ride time for the current level, so a restart
// or a later run resumes from here.
//
// The checkpoint object carries a trigger volume, an audio source that is
// disabled until reached, child 0 (hidden until reached), child 1 (shown
// until then), and a name unique within its level.
#pragma once

#include "platform/scene.h"

class CheckPointController : public engine::Component {
 public:
  void on_trigger_enter(engine::Collider& other) override;
};
