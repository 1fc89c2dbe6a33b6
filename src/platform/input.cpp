/*
 * Turns key, button, axis and pointer events into per-frame state: what is held, plus marks for
 * what went down or up. Events collect in that state until end_frame clears the marks and drops
 * the pointers that were let go, so readers must look before it runs. A release counts only for
 * something that was held, and that lets release_all send a release to every key and button.
 */
#include "platform/input.h"

#include <algorithm>
#include <cctype>

namespace engine {
namespace {

// Entry i names the enumerator with value i, so a new Key needs its name at the same position. A
// name too many fails to compile, but one too few leaves an empty last entry.
constexpr std::array<std::string_view, static_cast<std::size_t>(Key::count)> kKeyNames = {
    "Up",  "Down", "Left", "Right", "W",  "A",  "S",  "D",  "R",  "Escape", "Space", "Enter", "Backspace",
    "Tab", "F1",   "F2",   "F3",    "F4", "F5", "F6", "F7", "F8", "F9",     "F10",   "F11",   "F12"};

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  // The size test comes first because std::equal takes its length from a alone and would read past
  // a shorter b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::optional<Key> key_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kKeyNames.size(); ++i) {
    if (equal_ignoring_case(name, kKeyNames[i])) return static_cast<Key>(i);
  }
  if (equal_ignoring_case(name, "Esc")) return Key::escape;
  if (equal_ignoring_case(name, "Return")) return Key::enter;
  return std::nullopt;
}

std::string_view key_name(Key key) { return kKeyNames[static_cast<std::size_t>(key)]; }

bool Input::any_key_held() const {
  return std::any_of(keys_.begin(), keys_.end(), [](const State& s) { return s.held; }) ||
         std::any_of(buttons_.begin(), buttons_.end(), [](const State& s) { return s.held; });
}

bool Input::any_pointer_held() const {
  return std::any_of(pointers_.begin(), pointers_.end(), [](const Pointer& p) { return p.held; });
}

void Input::end_frame() {
  for (State& s : keys_) s.went_down = s.went_up = false;
  for (State& s : buttons_) s.went_down = s.went_up = false;
  // A pointer pressed and released within one frame stays listed with both marks until this point.
  std::erase_if(pointers_, [](const Pointer& p) { return !p.held; });
  for (Pointer& p : pointers_) p.went_down = p.went_up = false;
}

void Input::key_event(Key key, bool down) {
  State& s = keys_[index(key)];
  if (down) {
    if (!s.held) s.went_down = true;  // key repeat is not a new press
    s.held = true;
  } else if (s.held) {
    s.held = false;
    s.went_up = true;
  }
}

// A released pointer may stay listed until end_frame, so an id pressed again in the same frame
// must match its new, held entry. The result points into pointers_ and does not survive a
// push_back.
Pointer* Input::find_pointer(std::int64_t id) {
  for (Pointer& p : pointers_) {
    if (p.id == id && p.held) return &p;
  }
  return nullptr;
}

void Input::pointer_down(std::int64_t id, Vec2 position) {
  if (find_pointer(id)) return;
  // A finger dropped here stays unknown: its later moves and release find no entry, even after the
  // first finger lifts.
  if (!multi_touch_ && any_pointer_held()) return;
  pointers_.push_back(Pointer{id, position, true, true, false});
}

void Input::pointer_move(std::int64_t id, Vec2 position) {
  if (Pointer* p = find_pointer(id)) p->position = position;
}

void Input::pointer_up(std::int64_t id, Vec2 position) {
  if (Pointer* p = find_pointer(id)) {
    p->position = position;
    p->held = false;
    p->went_up = true;
  }
}

void Input::gamepad_button_event(GamepadButton b, bool down) {
  State& s = buttons_[static_cast<std::size_t>(b)];
  if (down) {
    if (!s.held) s.went_down = true;
    s.held = true;
  } else if (s.held) {
    s.held = false;
    s.went_up = true;
  }
}

void Input::gamepad_axis_event(GamepadAxis a, float value) { axes_[static_cast<std::size_t>(a)] = value; }

void Input::release_all() {
  for (std::size_t i = 0; i < keys_.size(); ++i) key_event(static_cast<Key>(i), false);
  for (std::size_t i = 0; i < buttons_.size(); ++i) gamepad_button_event(static_cast<GamepadButton>(i), false);
  for (Pointer& p : pointers_) {
    if (p.held) {
      p.held = false;
      p.went_up = true;
    }
  }
  axes_.fill(0.0f);
}

void Input::withhold_keys() {
  // The right side reads the old s.held before the assignment, so only keys still held report a
  // release; a press and release within this frame vanish entirely.
  for (State& s : keys_) s = State{.held = false, .went_down = false, .went_up = s.held};
  for (State& s : buttons_) s = State{.held = false, .went_down = false, .went_up = s.held};
  axes_.fill(0.0f);
}

}  // namespace engine
