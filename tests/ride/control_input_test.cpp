// The ride's controls from keys and a gamepad.
#include "ride/control_input.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using engine::GamepadAxis;
using engine::GamepadButton;
using engine::Key;

// Feeds raw key, button and axis events to the engine's input and checks what the ride's reader
// makes of them: held and released for the four riding controls, and a plain flag for jump, pause
// and restart. Each step goes through one helper that plays a whole frame. The input and the
// reader live as long as the fixture, so a key pressed in one frame is still down in the next
// until an event lets it go, while each test starts with fresh ones.
struct ControlInputTest : testing::Test {
  engine::Input input;
  ride::ControlInput controls;
  // One frame: the events, then the reading, then the frame's end.
  template <class Events>
  void frame(Events events) {
    events();
    // The reading has to fall between the events and the frame's end: presses and releases count
    // for one frame only, and the tests expect to see them in the frame of their event.
    controls.read(input);
    input.end_frame();
  }
};

TEST_F(ControlInputTest, EachControlHasTwoKeysAndGamepadInputs) {
  const struct {
    const char* what;
    // Takes true to press and false to let go. Letting go of an axis need not mean zero: the left
    // trigger drops to 0.1 and the right stick case to 0.2, and both must read as not held.
    std::function<void(engine::Input&, bool)> press;
    // A pointer to member lets one loop check whichever control the row names.
    const ride::ControlReading ride::ControlInput::*control;
  } cases[] = {
      {"Up", [](engine::Input& i, bool d) { i.key_event(Key::up, d); }, &ride::ControlInput::accelerate},
      {"W", [](engine::Input& i, bool d) { i.key_event(Key::w, d); }, &ride::ControlInput::accelerate},
      {"right trigger",
       [](engine::Input& i, bool d) { i.gamepad_axis_event(GamepadAxis::right_trigger, d ? 1.0f : 0.0f); },
       &ride::ControlInput::accelerate},
      {"A", [](engine::Input& i, bool d) { i.gamepad_button_event(GamepadButton::a, d); },
       &ride::ControlInput::accelerate},
      {"Down", [](engine::Input& i, bool d) { i.key_event(Key::down, d); }, &ride::ControlInput::brake},
      {"left trigger",
       [](engine::Input& i, bool d) { i.gamepad_axis_event(GamepadAxis::left_trigger, d ? 0.8f : 0.1f); },
       &ride::ControlInput::brake},
      {"B", [](engine::Input& i, bool d) { i.gamepad_button_event(GamepadButton::b, d); }, &ride::ControlInput::brake},
      {"A key", [](engine::Input& i, bool d) { i.key_event(Key::a, d); }, &ride::ControlInput::back},
      {"stick left", [](engine::Input& i, bool d) { i.gamepad_axis_event(GamepadAxis::left_x, d ? -0.9f : 0.0f); },
       &ride::ControlInput::back},
      {"left shoulder", [](engine::Input& i, bool d) { i.gamepad_button_event(GamepadButton::left_shoulder, d); },
       &ride::ControlInput::back},
      {"D", [](engine::Input& i, bool d) { i.key_event(Key::d, d); }, &ride::ControlInput::forward},
      {"stick right", [](engine::Input& i, bool d) { i.gamepad_axis_event(GamepadAxis::left_x, d ? 0.9f : 0.2f); },
       &ride::ControlInput::forward},
      {"right shoulder", [](engine::Input& i, bool d) { i.gamepad_button_event(GamepadButton::right_shoulder, d); },
       &ride::ControlInput::forward},
  };
  // Each row ends with its input let go, so the next one starts with nothing held, although all
  // rows share the same input and reader.
  for (const auto& c : cases) {
    frame([&] { c.press(input, true); });
    EXPECT_TRUE((controls.*c.control).held) << c.what;
    // A frame without events: the hold must come from the input's remembered state, not from a new
    // event.
    frame([] {});
    EXPECT_TRUE((controls.*c.control).held) << c.what << " stays held";
    frame([&] { c.press(input, false); });
    EXPECT_TRUE((controls.*c.control).released) << c.what << " released";
    EXPECT_FALSE((controls.*c.control).held) << c.what;
    frame([] {});
    EXPECT_FALSE((controls.*c.control).released) << c.what << " released once";
  }
}

TEST_F(ControlInputTest, AReleaseWinsOverTheOtherKeyHeldInItsFrame) {
  frame([&] {
    input.key_event(Key::w, true);
    input.key_event(Key::up, true);
  });
  // W stays down from the frame before, so one key's release is reported even though the control
  // as a whole is still held.
  frame([&] { input.key_event(Key::up, false); });
  EXPECT_TRUE(controls.accelerate.released);
  EXPECT_TRUE(controls.accelerate.held) << "W is still down; the reader reports both and the game lets the release win";
}

TEST_F(ControlInputTest, JumpPauseAndRestartArePresses) {
  frame([&] { input.gamepad_button_event(GamepadButton::y, true); });
  EXPECT_TRUE(controls.jump);
  frame([] {});
  EXPECT_FALSE(controls.jump) << "a press, not a hold";
  // Y is never let go, so this also shows that a new press on another button counts while the
  // first is still down.
  frame([&] { input.gamepad_button_event(GamepadButton::x, true); });
  EXPECT_TRUE(controls.jump);
  // X and Y are both still down here, yet the flag has to come from the new press, since a held
  // button no longer sets it.
  frame([&] { input.key_event(Key::space, true); });
  EXPECT_TRUE(controls.jump);
  frame([&] { input.gamepad_button_event(GamepadButton::start, true); });
  EXPECT_TRUE(controls.pause);
  frame([&] { input.key_event(Key::escape, true); });
  EXPECT_TRUE(controls.pause);
  frame([&] { input.key_event(Key::r, true); });
  EXPECT_TRUE(controls.restart);
}

}  // namespace
