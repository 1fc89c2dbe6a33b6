// SDL's events as the game hears them, fed to the window's event mapper
// directly (no display needed). Gamepads are SDL's virtual controllers.
#include "platform/sdl/sdl_events.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using engine::AppEvent;
using engine::GamepadAxis;
using engine::GamepadButton;
using engine::Key;

// Each test gets a fresh mapper and a fresh input. Events go through feed(), which returns what
// the app should hear while keys, pointers and pads change in input_; next_frame() then clears the
// went_down and went_up edges but keeps what is held.
class EventMapping : public ::testing::Test {
 protected:
  void SetUp() override { mapper_.set_geometry({1280, 720}, {1280, 720}); }

  // Feeds one event into this frame's input.
  std::optional<AppEvent> feed(const SDL_Event& e) { return mapper_.handle(e, input_); }
  void next_frame() { input_.end_frame(); }

  // Sets the scancode but no keycode, so the mapping has to go by the key's position and not by
  // the keyboard layout.
  static SDL_Event key(SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = code;
    return e;
  }
  static SDL_Event window(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    return e;
  }
  // SDL keeps motion and button data in different members of the event union, so the one that
  // matches the type must be filled in.
  static SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.which = which;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.which = which;
      e.button.x = x;
      e.button.y = y;
    }
    return e;
  }
  // SDL gives finger positions as fractions of the window, from 0 to 1, not as pixels.
  static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  // Returns null for an unknown id. The result points into the input's own list, so the tests look
  // it up again after feeding more events.
  const engine::Pointer* pointer(std::int64_t id) const {
    for (const auto& p : input_.pointers()) {
      if (p.id == id) return &p;
    }
    return nullptr;
  }

  // Remembers things from one event to the next, such as focus, open pads and which finger has
  // which pointer id.
  engine::sdl::EventMapper mapper_;
  engine::Input input_;
};

TEST_F(EventMapping, KeysMapOntoTheGameKeys) {
  const std::pair<SDL_Scancode, Key> keys[] = {
      {SDL_SCANCODE_UP, Key::up},
      {SDL_SCANCODE_DOWN, Key::down},
      {SDL_SCANCODE_LEFT, Key::left},
      {SDL_SCANCODE_RIGHT, Key::right},
      {SDL_SCANCODE_W, Key::w},
      {SDL_SCANCODE_A, Key::a},
      {SDL_SCANCODE_S, Key::s},
      {SDL_SCANCODE_D, Key::d},
      {SDL_SCANCODE_R, Key::r},
      {SDL_SCANCODE_ESCAPE, Key::escape},
      {SDL_SCANCODE_AC_BACK, Key::escape},
      {SDL_SCANCODE_SPACE, Key::space},
      {SDL_SCANCODE_RETURN, Key::enter},
      {SDL_SCANCODE_KP_ENTER, Key::enter},
      {SDL_SCANCODE_BACKSPACE, Key::backspace},
      {SDL_SCANCODE_TAB, Key::tab},
      {SDL_SCANCODE_F1, Key::f1},
      {SDL_SCANCODE_F12, Key::f12},
  };
  // Press and release fall in separate frames, so each edge is seen alone. Every key is let go
  // before the next one, which matters where two scancodes share a game key, as Escape and the
  // phone's back key do.
  for (const auto& [code, k] : keys) {
    next_frame();
    feed(key(code, true));
    EXPECT_TRUE(input_.went_down(k) && input_.held(k)) << SDL_GetScancodeName(code);
    next_frame();
    feed(key(code, false));
    EXPECT_TRUE(input_.went_up(k) && !input_.held(k)) << SDL_GetScancodeName(code);
  }
  next_frame();
  feed(key(SDL_SCANCODE_Q, true));  // not a key of the game
  EXPECT_FALSE(input_.any_key_held());
}

TEST_F(EventMapping, AKeyRepeatIsNoNewPress) {
  feed(key(SDL_SCANCODE_SPACE, true));
  feed(key(SDL_SCANCODE_SPACE, false));
  // The repeat comes after the release, so taking it for a press would leave Space held with no
  // release to follow.
  feed(key(SDL_SCANCODE_SPACE, true, /*repeat=*/true));  // stale, from before the release
  EXPECT_FALSE(input_.held(Key::space));
}

TEST_F(EventMapping, MouseAndFingersArePointersOfTheirOwn) {
  // Mouse positions scale by pixels over units, so (50, 100) becomes (100, 200). Finger fractions
  // scale by the pixel size: (0.25, 0.75) of 1280 by 720 is (320, 540).
  mapper_.set_geometry({640, 360}, {1280, 720});  // a high-density display: two pixels a unit
  feed(mouse(SDL_MOUSEBUTTONDOWN, 50, 100));
  feed(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
  feed(finger(SDL_FINGERDOWN, 9, 0.25f, 0.75f));
  feed(mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_TOUCH_MOUSEID));  // SDL's mouse copy of a touch
  // Mouse and two fingers make three; the copy marked SDL_TOUCH_MOUSEID is dropped, or one touch
  // would count twice.
  ASSERT_EQ(input_.pointers().size(), 3u);
  ASSERT_NE(pointer(0), nullptr);
  EXPECT_EQ(pointer(0)->position, engine::Vec2(100, 200));
  // Id 0 is the mouse's, and the fingers follow in the order they came down. SDL's own finger ids,
  // 7 and 9, are not assumed to be kept.
  const std::int64_t first = input_.pointers()[1].id;
  const std::int64_t second = input_.pointers()[2].id;
  EXPECT_NE(first, 0);
  EXPECT_NE(second, 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(pointer(first)->position, engine::Vec2(640, 360));
  EXPECT_EQ(pointer(second)->position, engine::Vec2(320, 540));

  next_frame();
  feed(finger(SDL_FINGERMOTION, 9, 0.3f, 0.75f));
  feed(finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
  feed(mouse(SDL_MOUSEMOTION, 60, 100));
  // A lifted pointer stays listed for the frame in which it went up, so the game can still see the
  // release.
  EXPECT_TRUE(pointer(first)->went_up);
  EXPECT_TRUE(pointer(second)->held);
  EXPECT_EQ(pointer(second)->position, engine::Vec2(384, 540));
  EXPECT_EQ(pointer(0)->position, engine::Vec2(120, 200));

  // A new finger takes the id that was let go, never the mouse's.
  next_frame();
  feed(finger(SDL_FINGERDOWN, 11, 0.9f, 0.1f));
  // Finger 9 still holds the second id, so finger 11 gets the first one again.
  EXPECT_NE(pointer(first), nullptr);
  feed(mouse(SDL_MOUSEBUTTONUP, 60, 100));
  EXPECT_TRUE(pointer(0)->went_up);
}

TEST_F(EventMapping, BeingAwayLetsGoOfEverythingAndIsOneBackground) {
  feed(key(SDL_SCANCODE_RIGHT, true));
  feed(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
  next_frame();
  struct Step {
    SDL_WindowEventID event;
    std::optional<AppEvent> heard;
    bool away;
  };
  // Away means without focus or minimized, and an event is heard only when that changes as a
  // whole. After the focus loss, minimizing and restoring change nothing, as focus is still
  // missing; only its return is a foreground. In the last two steps focus stays, so minimizing
  // alone is enough.
  const Step steps[] = {
      {SDL_WINDOWEVENT_FOCUS_LOST, AppEvent::background, true},
      {SDL_WINDOWEVENT_MINIMIZED, std::nullopt, true},  // away already
      {SDL_WINDOWEVENT_RESTORED, std::nullopt, true},   // still without focus
      {SDL_WINDOWEVENT_FOCUS_GAINED, AppEvent::foreground, false},
      {SDL_WINDOWEVENT_MINIMIZED, AppEvent::background, true},
      {SDL_WINDOWEVENT_RESTORED, AppEvent::foreground, false},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(feed(window(s.event)), s.heard) << "window event " << static_cast<int>(s.event);
    EXPECT_EQ(mapper_.away(), s.away) << "window event " << static_cast<int>(s.event);
    // Checked at the first step, where the key and the finger are still down. Their real releases
    // may go to another window, so leaving has to let go of them itself.
    if (s.event == SDL_WINDOWEVENT_FOCUS_LOST) {
      EXPECT_TRUE(input_.went_up(Key::right));
      EXPECT_FALSE(input_.held(Key::right));
      EXPECT_FALSE(input_.any_pointer_held());
    }
  }
  // A finger that was down when focus went does not come back with it.
  feed(finger(SDL_FINGERUP, 3, 0.5f, 0.5f));
  EXPECT_FALSE(input_.any_pointer_held());

  // The last step left the mapper in the foreground, so this counts as a new change and is heard.
  SDL_Event e{};
  e.type = SDL_APP_WILLENTERBACKGROUND;  // a phone sends the app away
  EXPECT_EQ(feed(e), AppEvent::background);
  e.type = SDL_APP_DIDENTERFOREGROUND;
  EXPECT_EQ(feed(e), AppEvent::foreground);
}

TEST_F(EventMapping, QuitIsHeardOnce) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  EXPECT_EQ(feed(e), AppEvent::quit);
  EXPECT_EQ(feed(e), std::nullopt);
}

// Virtual controllers go through SDL's real hot-plug and mapping path.
class GamepadMapping : public EventMapping {
 protected:
  void SetUp() override {
    EventMapping::SetUp();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  }
  // The mapper outlives TearDown, so its pads are closed here, while SDL's controller subsystem is
  // still up.
  void TearDown() override {
    mapper_.close_all();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  // Polling also makes SDL read the virtual pads, so a button or axis set by a test reaches the
  // input only here.
  void pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) feed(e);
  }
  // Returns a device index, or a negative number on failure. There is a raw button and axis for
  // each controller one, so the tests can use the SDL_CONTROLLER numbers as joystick indexes.
  static int attach() {
    return SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                     SDL_CONTROLLER_BUTTON_MAX, 0);
  }
};

TEST_F(GamepadMapping, PadsComeAndGoWithTheirButtonsAndAxes) {
  const int index = attach();
  ASSERT_GE(index, 0) << SDL_GetError();
  pump();
  EXPECT_TRUE(input_.gamepad_connected());
  EXPECT_EQ(mapper_.gamepads(), 1);

  // The test's own handle, needed to set the pad's state; SDL counts opens, so closing it leaves
  // the mapper's handle alone.
  SDL_Joystick* pad = SDL_JoystickOpen(index);
  ASSERT_NE(pad, nullptr);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);  // a trigger's rest, raw
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 32767);
  // The new frame starts before the pump, so the presses count as this frame's edges.
  next_frame();
  pump();
  EXPECT_TRUE(input_.gamepad_went_down(GamepadButton::a));
  EXPECT_TRUE(input_.gamepad_held(GamepadButton::start));
  EXPECT_FLOAT_EQ(input_.gamepad_axis(GamepadAxis::right_trigger), 1.0f);
  // SDL's controller layer turns a trigger's raw range of -32768 to 32767 into 0 to 32767, so the
  // raw minimum reads as 0 and not as -1.
  EXPECT_FLOAT_EQ(input_.gamepad_axis(GamepadAxis::left_trigger), 0.0f);
  // Both ends of a stick must reach exactly 1 in size; plainly dividing -32768 by 32767 would give
  // about -1.00003 and fail here.
  EXPECT_FLOAT_EQ(input_.gamepad_axis(GamepadAxis::left_x), -1.0f);
  EXPECT_FLOAT_EQ(input_.gamepad_axis(GamepadAxis::left_y), 1.0f);

  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
  next_frame();
  pump();
  EXPECT_TRUE(input_.gamepad_went_up(GamepadButton::a));
  EXPECT_TRUE(input_.gamepad_held(GamepadButton::start));

  // Unplugged: what it held is let go, and the sticks rest.
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(index);
  next_frame();
  pump();
  EXPECT_FALSE(input_.gamepad_connected());
  EXPECT_EQ(mapper_.gamepads(), 0);
  // Start was never released on the pad, so this edge comes from the removal alone.
  EXPECT_TRUE(input_.gamepad_went_up(GamepadButton::start));
  EXPECT_FLOAT_EQ(input_.gamepad_axis(GamepadAxis::right_trigger), 0.0f);
  EXPECT_FLOAT_EQ(input_.gamepad_axis(GamepadAxis::left_x), 0.0f);
}

TEST_F(GamepadMapping, TwoPadsShareTheControlsUntilBothLetGo) {
  const int first = attach();
  const int second = attach();
  ASSERT_GE(second, 0) << SDL_GetError();
  pump();
  EXPECT_EQ(mapper_.gamepads(), 2);
  SDL_Joystick* a = SDL_JoystickOpen(first);
  SDL_Joystick* b = SDL_JoystickOpen(second);
  // Y is down on both pads, so it must stay held until neither has it: the first lets go by a
  // release, the second by being unplugged.
  SDL_JoystickSetVirtualButton(a, SDL_CONTROLLER_BUTTON_Y, SDL_PRESSED);
  SDL_JoystickSetVirtualButton(b, SDL_CONTROLLER_BUTTON_Y, SDL_PRESSED);
  pump();
  SDL_JoystickSetVirtualButton(a, SDL_CONTROLLER_BUTTON_Y, SDL_RELEASED);
  pump();
  EXPECT_TRUE(input_.gamepad_held(GamepadButton::y)) << "the other pad still holds it";
  SDL_JoystickClose(b);
  SDL_JoystickDetachVirtual(second);
  pump();
  EXPECT_FALSE(input_.gamepad_held(GamepadButton::y));
  // The first pad is still plugged in, so losing the other one does not count as having none.
  EXPECT_TRUE(input_.gamepad_connected());
  SDL_JoystickClose(a);
}

}  // namespace
