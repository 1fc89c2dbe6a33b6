// Keyboard, pointer (mouse and touch) and gamepad input, polled once a frame.
//
// The window backend feeds events in; tests and scripts inject them through
// the same calls. "Went down" and "went up" hold for the frame in which the
// event arrived — or the next frame, for an event that arrives between
// frames; a key pressed and released within one frame went down and went up
// in that frame and is not held at its end.
//
// Pointer positions are window pixels, origin top left, y down. Several
// pointers can be down at once (a thumb on accelerate while another finger
// leans); each has its own id for as long as it is down.
#pragma once

#include "platform/math.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

enum class Key : std::uint8_t {
  up,
  down,
  left,
  right,
  w,
  a,
  s,
  d,
  r,
  escape,
  space,
  enter,
  backspace,
  tab,
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  f11,
  f12,
  count
};

/// Buttons of a standard gamepad (SDL's game-controller layout).
enum class GamepadButton : std::uint8_t {
  a,
  b,
  x,
  y,
  back,
  guide,
  start,
  left_stick,
  right_stick,
  left_shoulder,
  right_shoulder,
  dpad_up,
  dpad_down,
  dpad_left,
  dpad_right,
  count
};

/// Axes of a standard gamepad; sticks in [-1, 1] (y down is positive),
/// triggers in [0, 1].
enum class GamepadAxis : std::uint8_t { left_x, left_y, right_x, right_y, left_trigger, right_trigger, count };

/// Key by name, case-insensitive: "Up", "W", "Escape", "Space", "F1" ...
std::optional<Key> key_from_name(std::string_view name);
std::string_view key_name(Key key);

struct Pointer {
  std::int64_t id = 0;     ///< mouse: 0; touch: the finger's id
  Vec2 position{0.0f};     ///< window pixels
  bool held = false;       ///< down at the end of this frame
  bool went_down = false;  ///< went down this frame
  bool went_up = false;    ///< went up this frame
};

class Input {
 public:
  // --- Reading -------------------------------------------------------------
  bool held(Key key) const { return keys_[index(key)].held; }
  bool went_down(Key key) const { return keys_[index(key)].went_down; }
  bool went_up(Key key) const { return keys_[index(key)].went_up; }
  bool any_key_held() const;

  /// Pointers that are down, or went up this frame.
  const std::vector<Pointer>& pointers() const { return pointers_; }
  bool any_pointer_held() const;

  bool gamepad_held(GamepadButton b) const { return buttons_[static_cast<std::size_t>(b)].held; }
  bool gamepad_went_down(GamepadButton b) const { return buttons_[static_cast<std::size_t>(b)].went_down; }
  bool gamepad_went_up(GamepadButton b) const { return buttons_[static_cast<std::size_t>(b)].went_up; }
  float gamepad_axis(GamepadAxis a) const { return axes_[static_cast<std::size_t>(a)]; }
  bool gamepad_connected() const { return gamepad_connected_; }

  /// Several touches at once; when off, only the first finger counts.
  bool multi_touch() const { return multi_touch_; }
  void set_multi_touch(bool on) { multi_touch_ = on; }

  // --- Feeding (backends, tests, scripts) ----------------------------------
  /// Ends a frame (the world calls it after the frame's last step): forgets
  /// its went-down and went-up marks and the pointers that went up.
  void end_frame();
  void key_event(Key key, bool down);
  void pointer_down(std::int64_t id, Vec2 position);
  void pointer_move(std::int64_t id, Vec2 position);
  void pointer_up(std::int64_t id, Vec2 position);
  void gamepad_button_event(GamepadButton b, bool down);
  void gamepad_axis_event(GamepadAxis a, float value);
  void set_gamepad_connected(bool on) { gamepad_connected_ = on; }
  /// Lets go of everything (the window lost focus).
  void release_all();
  /// Takes this frame's keys and gamepad buttons away from the game: held
  /// ones are let go (a release) and this frame's presses are forgotten, the
  /// sticks and triggers read 0. Pointers are left alone (the UI's hit test
  /// already keeps them from what is covered). For what covers the whole
  /// game, such as a full-screen ad, after the UI has heard the frame.
  void withhold_keys();

 private:
  struct State {
    bool held = false;
    bool went_down = false;
    bool went_up = false;
  };
  static std::size_t index(Key k) { return static_cast<std::size_t>(k); }
  Pointer* find_pointer(std::int64_t id);

  std::array<State, static_cast<std::size_t>(Key::count)> keys_{};
  std::array<State, static_cast<std::size_t>(GamepadButton::count)> buttons_{};
  std::array<float, static_cast<std::size_t>(GamepadAxis::count)> axes_{};
  std::vector<Pointer> pointers_;
  bool multi_touch_ = true;
  bool gamepad_connected_ = false;
};

}  // namespace engine
