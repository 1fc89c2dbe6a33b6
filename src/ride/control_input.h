// The ride's controls as the player works them: keys, gamepad, and what
// each control did this frame. One reader serves the game's ride screen and
// the test course's preview, so both take the same keys the same way.
//
//   accelerate    Up arrow or W; gamepad right trigger or A
//   brake         Down arrow or S; left trigger or B
//   lean back     Left arrow or A; left stick left or left shoulder
//   lean forward  Right arrow or D; left stick right or right shoulder
//   jump          Space; gamepad Y or X
//   pause         Escape; gamepad Start
//   restart       R
#pragma once

#include "platform/input.h"

namespace ride {

/// One drive control this frame: an input of it went up (a release wins in
/// its frame), or one is held.
struct ControlReading {
  bool released = false;
  bool held = false;
};

class ControlInput {
 public:
  /// Reads this frame's input. Call once a frame.
  void read(const engine::Input& input);

  ControlReading accelerate;
  ControlReading brake;
  ControlReading back;
  ControlReading forward;
  bool jump = false;     ///< went down this frame
  bool pause = false;    ///< went down this frame
  bool restart = false;  ///< went down this frame

 private:
  // Analog pad controls held last frame, so letting go counts as a release.
  bool accelerate_pad_ = false;
  bool brake_pad_ = false;
  bool back_pad_ = false;
  bool forward_pad_ = false;
};

}  // namespace ride
