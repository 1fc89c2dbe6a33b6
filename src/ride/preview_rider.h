// PreviewRider: the test course's controls. Keys and a gamepad drive the
// current bike the way the game's ride screen does; the on-screen buttons
// call hold(). R starts the course again.
#pragma once

#include "platform/scene.h"
#include "ride/control_input.h"

class PreviewRider : public engine::Component {
 public:
  enum class Control { accelerate, brake, back, forward, jump };

  /// An on-screen button went down (true) or up (false).
  void hold(Control control, bool down);

  void update() override;

 private:
  ride::ControlInput controls_;
};
