// SDL's events as the game hears them: keys, mouse and touch pointers and
// gamepads into Input, focus and lifecycle changes into app events.
//
// Backend-internal (it includes SDL); the window owns one and feeds it every
// event it polls. Tests feed it synthetic events directly.
#pragma once

#include "platform/input.h"
#include "platform/window.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

class Log;

namespace sdl {

/// The game key at a physical key position (W A S D stay where they are on
/// any keyboard layout); nothing for keys the game does not use.
std::optional<Key> key_from_scancode(SDL_Scancode scancode);
std::optional<GamepadButton> gamepad_button_from_sdl(int sdl_button);
std::optional<GamepadAxis> gamepad_axis_from_sdl(int sdl_axis);
/// SDL's raw axis value as the game reads it: sticks in [-1, 1], triggers in [0, 1].
float axis_value(GamepadAxis axis, int raw);

class EventMapper {
 public:
  /// `log` (may be null) hears gamepads come and go; it must outlive the mapper.
  explicit EventMapper(Log* log = nullptr) : log_(log) {}
  ~EventMapper();
  EventMapper(const EventMapper&) = delete;
  EventMapper& operator=(const EventMapper&) = delete;

  /// The window's size in SDL's screen units and in drawable pixels; mouse
  /// and touch positions are turned into drawable pixels with it.
  void set_geometry(glm::ivec2 window_units, glm::ivec2 drawable_pixels);

  /// Feeds one event into `input`. Returns the app event it amounts to, if
  /// any: background and foreground only on a change of state (losing focus
  /// and then minimising is one background), quit once.
  std::optional<AppEvent> handle(const SDL_Event& event, Input& input);

  /// True while focus is lost, the window is minimised or the system has
  /// sent the app to the background.
  bool away() const { return away_; }
  /// Gamepads open now.
  int gamepads() const { return static_cast<int>(pads_.size()); }
  /// Closes every open gamepad (the window is closing).
  void close_all();

 private:
  static constexpr std::size_t kButtons = static_cast<std::size_t>(GamepadButton::count);
  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    std::array<bool, kButtons> held{};
  };

  Vec2 to_pixels(float x_units, float y_units) const;
  std::optional<AppEvent> update_away(Input& input);
  void open_pad(int device_index, Input& input);
  void close_pad(SDL_JoystickID id, Input& input);
  Pad* find_pad(SDL_JoystickID id);
  void pad_button(SDL_JoystickID id, GamepadButton button, bool down, Input& input);
  std::int64_t finger_down(SDL_TouchID touch, SDL_FingerID finger);
  std::optional<std::int64_t> finger_id(SDL_TouchID touch, SDL_FingerID finger) const;

  Log* log_;
  Vec2 units_to_pixels_{1.0f, 1.0f};
  Vec2 drawable_{1280.0f, 720.0f};
  std::vector<Pad> pads_;
  std::map<std::pair<SDL_TouchID, SDL_FingerID>, std::int64_t> fingers_;
  bool focus_lost_ = false;
  bool minimised_ = false;
  bool system_background_ = false;
  bool away_ = false;
  bool quit_sent_ = false;
};

}  // namespace sdl
}  // namespace engine
