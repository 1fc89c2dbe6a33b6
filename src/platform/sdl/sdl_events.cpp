/*
 * Turns SDL events into calls on the game's Input and, now and then, into an app event returned to
 * the caller. Everything enters through EventMapper's handle, which translates codes with the free
 * functions and positions with the sizes given to set_geometry. The mapper remembers which pads
 * are open, which buttons each one holds and which pointer id each finger has, since Input is told
 * about buttons without the pad they came from. Focus, minimising and system background are kept
 * as three separate flags, and update_away merges them into one away state. Going away clears the
 * held buttons and fingers here as well as in Input, so the two stay in step.
 */
#include "platform/sdl/sdl_events.h"

#include "platform/log.h"

#include <algorithm>

namespace engine::sdl {

// Keys without a match give nothing, and handle then drops the event.
std::optional<Key> key_from_scancode(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_UP: return Key::up;
    case SDL_SCANCODE_DOWN: return Key::down;
    case SDL_SCANCODE_LEFT: return Key::left;
    case SDL_SCANCODE_RIGHT: return Key::right;
    case SDL_SCANCODE_W: return Key::w;
    case SDL_SCANCODE_A: return Key::a;
    case SDL_SCANCODE_S: return Key::s;
    case SDL_SCANCODE_D: return Key::d;
    case SDL_SCANCODE_R: return Key::r;
    case SDL_SCANCODE_ESCAPE: return Key::escape;
    case SDL_SCANCODE_AC_BACK: return Key::escape;  // a phone's back button
    case SDL_SCANCODE_SPACE: return Key::space;
    case SDL_SCANCODE_RETURN: return Key::enter;
    case SDL_SCANCODE_KP_ENTER: return Key::enter;
    case SDL_SCANCODE_BACKSPACE: return Key::backspace;
    case SDL_SCANCODE_TAB: return Key::tab;
    default: break;
  }
  // Relies on F1 to F12 being consecutive in SDL's scancodes and in Key alike. F5 is 4 past F1 in
  // SDL, so it becomes the key 4 past Key::f1; a value put between them in Key would shift the
  // rest.
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::f1) + (scancode - SDL_SCANCODE_F1));
  return std::nullopt;
}

// Each button is named rather than cast, so the order of GamepadButton is free to differ from
// SDL's.
std::optional<GamepadButton> gamepad_button_from_sdl(int sdl_button) {
  switch (sdl_button) {
    case SDL_CONTROLLER_BUTTON_A: return GamepadButton::a;
    case SDL_CONTROLLER_BUTTON_B: return GamepadButton::b;
    case SDL_CONTROLLER_BUTTON_X: return GamepadButton::x;
    case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::y;
    case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::back;
    case SDL_CONTROLLER_BUTTON_GUIDE: return GamepadButton::guide;
    case SDL_CONTROLLER_BUTTON_START: return GamepadButton::start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return GamepadButton::left_stick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return GamepadButton::right_stick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadButton::left_shoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadButton::right_shoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::dpad_up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::dpad_down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::dpad_left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::dpad_right;
    default: return std::nullopt;  // paddles, touchpad and the like
  }
}

std::optional<GamepadAxis> gamepad_axis_from_sdl(int sdl_axis) {
  switch (sdl_axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: return GamepadAxis::left_x;
    case SDL_CONTROLLER_AXIS_LEFTY: return GamepadAxis::left_y;
    case SDL_CONTROLLER_AXIS_RIGHTX: return GamepadAxis::right_x;
    case SDL_CONTROLLER_AXIS_RIGHTY: return GamepadAxis::right_y;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return GamepadAxis::left_trigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return GamepadAxis::right_trigger;
    default: return std::nullopt;
  }
}

// Dividing by 32767 makes full positive travel exactly 1, and 16384 about 0.5. Triggers are cut
// off at 0, so a negative reading counts as released. No dead zone is applied here.
float axis_value(GamepadAxis axis, int raw) {
  const float v = static_cast<float>(raw) / 32767.0f;
  if (axis == GamepadAxis::left_trigger || axis == GamepadAxis::right_trigger) return std::clamp(v, 0.0f, 1.0f);
  return std::clamp(v, -1.0f, 1.0f);  // -32768 would otherwise overshoot a little
}

EventMapper::~EventMapper() { close_all(); }

// Clearing the list makes a second call harmless, which matters because the destructor calls this
// again. It must run while SDL's controller support is still up. Input isn't told, unlike in
// close_pad.
void EventMapper::close_all() {
  for (Pad& p : pads_) SDL_GameControllerClose(p.controller);
  pads_.clear();
}

// With a window of 1280x720 units and 2560x1440 pixels the factor is 2, so a mouse at (100, 50)
// lands on pixel (200, 100). Fingers skip the factor and use the pixel size directly. Call it
// again when either size changes.
void EventMapper::set_geometry(glm::ivec2 window_units, glm::ivec2 drawable_pixels) {
  drawable_ = Vec2(drawable_pixels);
  units_to_pixels_ = Vec2(1.0f);
  // A window with a zero side would divide by zero, so the factor then stays 1.
  if (window_units.x > 0 && window_units.y > 0) units_to_pixels_ = Vec2(drawable_pixels) / Vec2(window_units);
}

Vec2 EventMapper::to_pixels(float x_units, float y_units) const { return Vec2(x_units, y_units) * units_to_pixels_; }

// Reports a change of the combined state, not of one flag. Losing focus gives background and
// minimising after that gives nothing; restoring still gives nothing while focus is lost, and
// regaining it gives foreground.
std::optional<AppEvent> EventMapper::update_away(Input& input) {
  const bool away = focus_lost_ || minimised_ || system_background_;
  if (away == away_) return std::nullopt;
  away_ = away;
  if (away) {
    // Keys and fingers let go while we cannot hear them would stay held.
    input.release_all();
    // A flag left set here would block releases later: if pad 1 still seemed to hold A, pad 2
    // could press and release A and pad_button would hold the release back.
    for (Pad& p : pads_) p.held.fill(false);
    // A finger that stays on the glass is unknown from now on, so its moves and its lift are
    // ignored until it touches down again.
    fingers_.clear();
    return AppEvent::background;
  }
  return AppEvent::foreground;
}

// The pointer leads into the vector, so it is good only until a pad is added or removed.
EventMapper::Pad* EventMapper::find_pad(SDL_JoystickID id) {
  for (Pad& p : pads_) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

void EventMapper::open_pad(int device_index, Input& input) {
  // Joysticks without a controller mapping in SDL are skipped, as their buttons would have no
  // known meaning.
  if (!SDL_IsGameController(device_index)) return;
  // A device index is just a place in SDL's current list and can shift as devices come and go. The
  // instance id stays with the pad while it is connected, and later events carry it, so pads are
  // stored under that.
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
  if (find_pad(id)) return;  // SDL reports pads present at start-up once more
  SDL_GameController* controller = SDL_GameControllerOpen(device_index);
  if (!controller) {
    if (log_) log_->warning("gamepad {} could not be opened: {}", device_index, SDL_GetError());
    return;
  }
  pads_.push_back(Pad{controller, SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)), {}});
  input.set_gamepad_connected(true);
  if (log_) {
    // SDL may have no name for a pad and then returns null.
    const char* name = SDL_GameControllerName(controller);
    log_->info("gamepad connected: {}", name ? name : "unnamed");
  }
}

// The pad is copied and erased first, so that the releases below look at the remaining pads alone.
// An id that was never opened is ignored.
void EventMapper::close_pad(SDL_JoystickID id, Input& input) {
  const auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; });
  if (it == pads_.end()) return;
  const Pad gone = *it;
  pads_.erase(it);
  // Whatever the unplugged pad held is let go, unless another pad holds it.
  for (std::size_t b = 0; b < kButtons; ++b) {
    // The id -1 matches no open pad, so no held flag changes. If two pads hold A and one is
    // unplugged, nothing is sent, and A is let go when the other pad releases it.
    if (gone.held[b]) pad_button(-1, static_cast<GamepadButton>(b), false, input);
  }
  // Axis values aren't recorded per pad, so they are set to zero only once no pad is left that
  // could be driving them. Without this, a stick pushed over at the moment of unplugging would
  // keep its last value.
  if (pads_.empty()) {
    for (std::size_t a = 0; a < static_cast<std::size_t>(GamepadAxis::count); ++a)
      input.gamepad_axis_event(static_cast<GamepadAxis>(a), 0.0f);
    input.set_gamepad_connected(false);
  }
  SDL_GameControllerClose(gone.controller);
  if (log_) log_->info("gamepad disconnected");
}

// All pads act as one: each press is passed on, but a release only when no pad still holds the
// button. The flag must be updated before that test, or the pad's own old flag would hold back its
// release.
void EventMapper::pad_button(SDL_JoystickID id, GamepadButton button, bool down, Input& input) {
  const auto b = static_cast<std::size_t>(button);
  if (Pad* pad = find_pad(id)) pad->held[b] = down;
  if (!down && std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.held[b]; })) return;
  input.gamepad_button_event(button, down);
}

// SDL's finger ids can be any number, so they are mapped to small ones. With fingers 1 and 2 down
// and 1 lifted, the next finger becomes 1 again. A finger that is already known keeps its id.
std::int64_t EventMapper::finger_down(SDL_TouchID touch, SDL_FingerID finger) {
  if (auto known = finger_id(touch, finger)) return *known;
  // Pointer 0 is the mouse; fingers take the smallest free id above it.
  std::int64_t id = 1;
  while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.second == id; })) ++id;
  fingers_[{touch, finger}] = id;
  return id;
}

// Nothing comes back for a finger whose touch-down wasn't recorded, which is how handle drops
// stray moves and lifts.
std::optional<std::int64_t> EventMapper::finger_id(SDL_TouchID touch, SDL_FingerID finger) const {
  const auto it = fingers_.find({touch, finger});
  if (it == fingers_.end()) return std::nullopt;
  return it->second;
}

std::optional<AppEvent> EventMapper::handle(const SDL_Event& e, Input& input) {
  switch (e.type) {
    case SDL_QUIT:
      // Later quit requests are swallowed for the life of the mapper.
      if (quit_sent_) return std::nullopt;
      quit_sent_ = true;
      return AppEvent::quit;

    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: focus_lost_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focus_lost_ = false; break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: minimised_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: minimised_ = false; break;
        // Other window events, such as moves and size changes, leave the flags alone and can't
        // change the away state.
        default: return std::nullopt;
      }
      return update_away(input);

    // Has its own flag, so gaining focus or being restored doesn't end the background state before
    // the system says so.
    case SDL_APP_WILLENTERBACKGROUND: system_background_ = true; return update_away(input);
    case SDL_APP_DIDENTERFOREGROUND: system_background_ = false; return update_away(input);

    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (e.key.repeat) return std::nullopt;  // held keys repeat; a hold is one press
      if (auto key = key_from_scancode(e.key.keysym.scancode)) input.key_event(*key, e.type == SDL_KEYDOWN);
      return std::nullopt;

    // The mouse is pointer 0. SDL also turns touches into mouse events; those
    // arrive as fingers already.
    case SDL_MOUSEBUTTONDOWN:
      // Only the left button acts as a pointer. Mouse positions come in window units and so need
      // to_pixels.
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        input.pointer_down(0, to_pixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      return std::nullopt;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        input.pointer_up(0, to_pixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      return std::nullopt;
    case SDL_MOUSEMOTION:
      // Moves are passed on with no button down as well, so the pointer's position is known while
      // it hovers.
      if (e.motion.which != SDL_TOUCH_MOUSEID)
        input.pointer_move(0, to_pixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      return std::nullopt;

    // Fingers come in window fractions; each gets its own pointer while down.
    case SDL_FINGERDOWN:
      // SDL can also turn the mouse into touches. Those are dropped here and so get no finger id,
      // which makes the motion and lift cases ignore them too.
      if (e.tfinger.touchId != SDL_MOUSE_TOUCHID)
        input.pointer_down(finger_down(e.tfinger.touchId, e.tfinger.fingerId),
                           Vec2(e.tfinger.x, e.tfinger.y) * drawable_);
      return std::nullopt;
    case SDL_FINGERMOTION:
      if (auto id = finger_id(e.tfinger.touchId, e.tfinger.fingerId))
        input.pointer_move(*id, Vec2(e.tfinger.x, e.tfinger.y) * drawable_);
      return std::nullopt;
    case SDL_FINGERUP:
      if (auto id = finger_id(e.tfinger.touchId, e.tfinger.fingerId)) {
        input.pointer_up(*id, Vec2(e.tfinger.x, e.tfinger.y) * drawable_);
        // Frees the id for the next finger; without this the ids would keep climbing and the
        // finger would seem to be still down.
        fingers_.erase({e.tfinger.touchId, e.tfinger.fingerId});
      }
      return std::nullopt;

    // The same field means two things: a device index when a pad is added, an instance id when it
    // is removed.
    case SDL_CONTROLLERDEVICEADDED: open_pad(e.cdevice.which, input); return std::nullopt;
    case SDL_CONTROLLERDEVICEREMOVED: close_pad(e.cdevice.which, input); return std::nullopt;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (auto button = gamepad_button_from_sdl(e.cbutton.button))
        pad_button(e.cbutton.which, *button, e.type == SDL_CONTROLLERBUTTONDOWN, input);
      return std::nullopt;
    case SDL_CONTROLLERAXISMOTION:
      // Axis events aren't matched to a pad, so with several pads the latest event sets the value.
      if (auto axis = gamepad_axis_from_sdl(e.caxis.axis))
        input.gamepad_axis_event(*axis, axis_value(*axis, e.caxis.value));
      return std::nullopt;

    default: return std::nullopt;
  }
}

}  // namespace engine::sdl
