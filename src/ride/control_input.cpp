/*
 * Turns keys, pad buttons and analog pad positions into one reading per control. The input system
 * reports no release for triggers and the stick here, so read keeps last frame's pad state and
 * reading compares against it; a second read in the same frame would lose that release.
 */
#include "ride/control_input.h"

namespace ride {
namespace {

using engine::GamepadAxis;
using engine::GamepadButton;
using engine::Key;

constexpr float kPressed = 0.5f;  // a trigger or stick past halfway counts as held

ControlReading reading(const engine::Input& in, Key k1, Key k2, GamepadButton b, bool pad_now, bool& pad_before) {
  ControlReading r;
  // A trigger easing from 0.8 to 0.3 crosses kPressed, so pad_before is true, pad_now is false and
  // the control counts as released. Letting go of Up while W stays down gives released and held
  // together.
  r.released = in.went_up(k1) || in.went_up(k2) || in.gamepad_went_up(b) || (pad_before && !pad_now);
  r.held = in.held(k1) || in.held(k2) || pad_now;
  pad_before = pad_now;
  return r;
}

}  // namespace

void ControlInput::read(const engine::Input& in) {
  const float stick = in.gamepad_axis(GamepadAxis::left_x);
  const bool accelerate_pad =
      in.gamepad_axis(GamepadAxis::right_trigger) > kPressed || in.gamepad_held(GamepadButton::a);
  const bool brake_pad = in.gamepad_axis(GamepadAxis::left_trigger) > kPressed || in.gamepad_held(GamepadButton::b);
  const bool back_pad = stick < -kPressed || in.gamepad_held(GamepadButton::left_shoulder);
  const bool forward_pad = stick > kPressed || in.gamepad_held(GamepadButton::right_shoulder);
  accelerate = reading(in, Key::up, Key::w, GamepadButton::a, accelerate_pad, accelerate_pad_);
  brake = reading(in, Key::down, Key::s, GamepadButton::b, brake_pad, brake_pad_);
  back = reading(in, Key::left, Key::a, GamepadButton::left_shoulder, back_pad, back_pad_);
  forward = reading(in, Key::right, Key::d, GamepadButton::right_shoulder, forward_pad, forward_pad_);
  jump = in.went_down(Key::space) || in.gamepad_went_down(GamepadButton::y) || in.gamepad_went_down(GamepadButton::x);
  pause = in.went_down(Key::escape) || in.gamepad_went_down(GamepadButton::start);
  restart = in.went_down(Key::r);
}

}  // namespace ride
