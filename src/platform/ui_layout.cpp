/*
 * Flattens the shown canvas trees into a list of elements in drawing order, then uses that list
 * for hit-testing, pointer delivery and keyboard or gamepad focus. A frame begins with navigate,
 * which lays out if a key needs it; pointer presses and releases then get a layout of their own,
 * since a click may just have changed the tree. The list, the canvas scales and the button tints
 * live in Ui::Data, and its fresh flag tells hit and focus_targets whether they may use them or
 * must lay out first. Elements hold raw object pointers, so frame_end and remove throw them away.
 */
#include "platform/ui_data.h"

#include "platform/input.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace engine {
namespace {

using ui_detail::window_pixels;

// Passes null through, so the result of a lookup can be handed in directly.
template <class T>
T* live(T* component) {
  return component && component->is_active_and_enabled() ? component : nullptr;
}

// The UI components of one object, first of each kind.
struct Parts {
  UiRect* rect = nullptr;
  UiCanvas* canvas = nullptr;
  UiCanvasGroup* group = nullptr;
  UiImage* image = nullptr;
  UiText* text = nullptr;
  UiButton* button = nullptr;
};

// Answers true for a matching type even when the slot is already filled: a second component of a
// kind is dropped, and the first one stays. Comparing type_info addresses may miss a match across
// shared libraries; take_derived then still finds it.
template <class T>
bool take(Component* c, T*& slot) {
  if (&typeid(*c) != &typeid(T)) return false;
  if (!slot) slot = static_cast<T*>(c);
  return true;
}

template <class T>
bool take_derived(Component* c, T*& slot) {
  T* t = dynamic_cast<T*>(c);
  if (!t) return false;
  if (!slot) slot = t;
  return true;
}

// Layout asks this of every object every frame. A failed dynamic_cast
// compares type names, so exact UI types are told by their type_info
// first; only other components (a game's own subclass of a button, say)
// take the slow road. Unlike get_component, a component whose destruction
// is queued still counts until the end of the frame, as it still draws.
Parts parts_of(const Object& o) {
  Parts p;
  for (const auto& owned : o.components()) {
    Component* c = owned.get();
    if (take(c, p.rect) || take(c, p.image) || take(c, p.text) || take(c, p.button) || take(c, p.group) ||
        take(c, p.canvas)) {
      continue;
    }
    if (take_derived(c, p.button) || take_derived(c, p.image) || take_derived(c, p.text) || take_derived(c, p.rect) ||
        take_derived(c, p.group) || take_derived(c, p.canvas)) {
      continue;
    }
  }
  return p;
}

}  // namespace

// ---------------------------------------------------------------------------
// Layout and focus

std::vector<Ui::Data::FocusTarget> Ui::Data::focus_targets() {
  if (!fresh) layout();
  std::vector<FocusTarget> out;
  for (const Element& e : elements) {
    UiButton* b = live(e.object->get_component<UiButton>());
    if (!b || !b->navigable || !b->interactable_in_hierarchy() || !e.object->active_in_hierarchy()) continue;
    const float scale = frame[e.canvas].scale;
    const Vec2 centre = e.box.centre() * scale;
    // Hitting the button's own centre shows whether something covers it. A label on top still
    // leads back to the button through pointer_handler, while a panel laid over it leads elsewhere
    // and drops the button.
    if (Ui::pointer_handler(hit(centre)) != e.object) continue;  // one element per object: no repeats
    out.push_back(FocusTarget{b, centre, e.box.min * scale, e.box.max * scale, scale});
  }
  return out;
}

// The first pass looks for the remembered button; if it is gone, clearing focus_moved makes the
// second pass start from the screen's first button. Null comes back when there are no targets. The
// result points into `targets`, which must outlive it.
const Ui::Data::FocusTarget* Ui::Data::follow_focus(const std::vector<FocusTarget>& targets) {
  for (int pass = 0; pass < 2; ++pass) {
    if (!focus_moved) focus = first_focus(targets);
    for (const FocusTarget& t : targets) {
      if (t.button == focus.get()) return &t;
    }
    focus_moved = false;
  }
  return nullptr;
}

UiButton* Ui::Data::first_focus(const std::vector<FocusTarget>& targets) {
  const FocusTarget* best = nullptr;
  for (const FocusTarget& t : targets) {
    if (t.button->preferred_focus) return t.button;
    // Centres within 8 window pixels in height count as one row. With the best at (300, 100), a
    // button at (200, 105) comes earlier because it is further left; one at (200, 120) does not,
    // being a row below.
    const bool earlier = !best || t.centre.y < best->centre.y - 8.0f ||
                         (std::abs(t.centre.y - best->centre.y) <= 8.0f && t.centre.x < best->centre.x);
    if (earlier) best = &t;
  }
  return best ? best->button : nullptr;
}

UiButton* Ui::Data::neighbour(const std::vector<FocusTarget>& targets, const FocusTarget& from, Vec2 direction) {
  UiButton* best = nullptr;
  float best_score = 0.0f;
  for (const FocusTarget& t : targets) {
    if (t.button == from.button) continue;
    const Vec2 v = t.centre - from.centre;
    // With `direction` a unit vector along one axis, the dot product is the distance ahead and the
    // cross product below the distance aside. Going right, an offset of (100, 30) scores 100 + 2 *
    // 30 = 160 and loses to (150, 0), which scores 150.
    const float ahead = glm::dot(v, direction);
    // Skips buttons behind or level with the current one, so a move always makes progress in its
    // direction.
    if (ahead < 1.0f) continue;
    const float aside = std::abs(v.x * direction.y - v.y * direction.x);
    const float score = ahead + 2.0f * aside;
    if (!best || score < best_score) best = t.button, best_score = score;
  }
  return best;
}

void Ui::Data::walk(Object& o, const UiBox& parent, float alpha, bool interactable, bool blocks, std::uint32_t canvas,
                    bool root) {
  if (!o.active_self() || o.destroying()) return;
  const Parts parts = parts_of(o);
  // A canvas inside this tree is a tree of its own.
  if (!root && live(parts.canvas)) return;
  UiBox box = parent;
  // The root keeps the whole canvas as its box, whatever its own UiRect says.
  if (!root && parts.rect) box = parts.rect->place_in(parent);
  if (const auto* g = live(parts.group)) {
    alpha *= g->alpha;
    interactable = interactable && g->interactable;
    blocks = blocks && g->blocks_raycasts;
  }
  UiImage* image = live(parts.image);
  UiText* text = live(parts.text);
  if (image || text) {
    // Interaction plays no part here: an image under a group that is not interactable still blocks
    // what is behind it, unless blocks_raycasts is off too.
    const bool raycast = blocks && ((image && image->raycast_target) || (text && text->raycast_target));
    elements.push_back(Element{&o, box, canvas, alpha, raycast, image, text});
  }
  float children_alpha = alpha;
  if (const auto* b = live(parts.button)) {
    const bool usable = interactable && b->interactable();
    // Tints are keyed by image, so a button can colour one elsewhere in the tree; drawing looks
    // them up after the whole walk, and order does not matter.
    if (const UiImage* target = b->target ? b->target.get() : image) {
      tints[target] = !usable ? b->disabled_tint : b->pressed() ? b->pressed_tint : b->normal_tint;
    }
    // Fades the children but not the button's own element, which disabled_tint already covers.
    // Under a group of alpha 0.8, the default factor 0.5 gives the children 0.4.
    if (!usable) children_alpha *= b->disabled_content_alpha;
  }
  for (Object* child : o.children()) walk(*child, box, children_alpha, interactable, blocks, canvas, false);
}

void Ui::Data::layout() {
  elements.clear();
  frame.clear();
  tints.clear();
  for (UiCanvas* c : canvases) {
    if (c->is_active_and_enabled() && !c->object().destroying()) frame.push_back(CanvasFrame{c, c->scale()});
  }
  // A stable sort keeps canvases of equal sort_order in registration order. It must come before
  // the walk, because elements store their canvas as an index into the sorted list.
  std::stable_sort(frame.begin(), frame.end(), [](const CanvasFrame& a, const CanvasFrame& b) {
    return a.canvas->sort_order < b.canvas->sort_order;
  });
  for (std::uint32_t i = 0; i < frame.size(); ++i) {
    UiBox whole;
    whole.max = frame[i].canvas->size();
    walk(frame[i].canvas->object(), whole, 1.0f, true, true, i, true);
  }
  fresh = true;
}

Object* Ui::Data::hit(Vec2 window_point) {
  if (!fresh) layout();
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    // Objects may have been hidden or queued for destruction since the layout, so their state is
    // asked again here.
    if (!it->raycast || it->object->destroying() || !it->object->active_in_hierarchy()) continue;
    // Boxes are in canvas units: at scale 1.5, window point (300, 150) is tested as (200, 100).
    if (it->box.contains(window_point / frame[it->canvas].scale)) return it->object;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Ui

Ui::Ui(World& world) : data_(std::make_unique<Data>()), world_(world) {}

// Defined here because the header only declares Data, and unique_ptr needs the complete type to
// delete it.
Ui::~Ui() = default;

void Ui::add(UiCanvas& c) {
  if (std::find(data_->canvases.begin(), data_->canvases.end(), &c) == data_->canvases.end()) {
    data_->canvases.push_back(&c);
  }
  data_->fresh = false;
}

void Ui::remove(UiCanvas& c) {
  std::erase(data_->canvases, &c);
  data_->fresh = false;
  data_->elements.clear();
}

Vec2 Ui::window_size() const { return window_pixels(world_); }

float Ui::scale_for(Vec2 reference) const { return canvas_scale(window_size(), reference); }

Vec2 Ui::to_window(const UiCanvas& canvas, Vec2 p) const { return p * canvas.scale(); }

Vec2 Ui::to_canvas(const UiCanvas& canvas, Vec2 px) const { return px / canvas.scale(); }

Font& Ui::font(bool bold) {
  auto& f = data_->fonts[bold ? 1 : 0];
  if (!f) f = std::make_unique<Font>(data_->font_paths[bold ? 1 : 0], world_.log());
  return *f;
}

// Dropping the fonts invalidates references that font() returned earlier; the next call reads the
// new file.
void Ui::set_font_files(std::filesystem::path regular, std::filesystem::path bold) {
  data_->font_paths[0] = std::move(regular);
  data_->font_paths[1] = std::move(bold);
  data_->fonts[0].reset();
  data_->fonts[1].reset();
}

std::size_t Ui::quads_drawn() const { return data_->quads_drawn; }

void Ui::layout() { data_->layout(); }

Object* Ui::hit_test(Vec2 window_pixels) const { return data_->hit(window_pixels); }

// A button that is enabled but not interactable still counts, so it swallows the tap instead of
// passing it to a handler above. The canvas's own object is checked before the climb stops there.
Object* Ui::pointer_handler(Object* hit) {
  for (Object* o = hit; o; o = o->parent()) {
    if (live(o->get_component<UiButton>()) || live(o->get_component<UiPointerRelay>())) return o;
    if (o->get_component<UiCanvas>()) break;
  }
  return nullptr;
}

void Ui::frame_begin() {
  // Copy: a callback may feed input (a script) while we go through it.
  const std::vector<Pointer> pointers = world_.input().pointers();
  navigate();
  if (std::none_of(pointers.begin(), pointers.end(), [](const Pointer& p) { return p.went_down || p.went_up; })) {
    return;
  }
  data_->focus_shown = false;  // a mouse or a finger took over
  // Hit-test what is there now: a scene load or a late change since the
  // last layout must not leave taps landing on what is gone.
  data_->layout();
  auto& states = data_->pointers;
  for (const Pointer& p : pointers) {
    if (p.went_down) {
      // A pointer that goes down again under a known id replaces its old state, without a release
      // for the earlier press.
      std::erase_if(states, [&](const Data::PointerState& s) { return s.id == p.id; });
      Object* handler = pointer_handler(data_->hit(p.position));
      Data::PointerState state{p.id, ObjectRef(handler), {}};
      if (handler) {
        if (auto* b = live(handler->get_component<UiButton>()); b && b->pointer_down()) state.button = b;
        if (auto* r = live(handler->get_component<UiPointerRelay>())) r->dispatch(PointerEvent::down);
      }
      states.push_back(std::move(state));
    }
    // Not an else: a quick tap can go down and up within one frame, and the state pushed above is
    // then found here.
    if (p.went_up) {
      auto it = std::find_if(states.begin(), states.end(), [&](const Data::PointerState& s) { return s.id == p.id; });
      if (it == states.end()) continue;
      const Data::PointerState state = *it;
      states.erase(it);
      Object* down_on = state.handler.get();
      // Decided before any callback runs, so a release callback that hides the button cannot turn
      // a click into a miss.
      const bool over = down_on && pointer_handler(data_->hit(p.position)) == down_on;
      if (UiButton* b = state.button.get()) b->pointer_up(over);
      // The handler is looked up again because the button's callbacks may have removed it.
      if (Object* o = state.handler.get()) {
        if (auto* r = live(o->get_component<UiPointerRelay>())) {
          r->dispatch(PointerEvent::up);
          if (over) r->dispatch(PointerEvent::click);
        }
      }
    }
  }
}

void Ui::navigate() {
  const Input& in = world_.input();
  Vec2 direction{0.0f};
  if (in.went_down(Key::up) || in.gamepad_went_down(GamepadButton::dpad_up)) direction = {0.0f, -1.0f};
  if (in.went_down(Key::down) || in.gamepad_went_down(GamepadButton::dpad_down)) direction = {0.0f, 1.0f};
  if (in.went_down(Key::left) || in.gamepad_went_down(GamepadButton::dpad_left)) direction = {-1.0f, 0.0f};
  if (in.went_down(Key::right) || in.gamepad_went_down(GamepadButton::dpad_right)) direction = {1.0f, 0.0f};
  const Vec2 stick(in.gamepad_axis(GamepadAxis::left_x), in.gamepad_axis(GamepadAxis::left_y));
  const Vec2 was = data_->stick;
  // Stored before the early return, so that a held stick moves the focus once: going from 0.3 to
  // 0.7 is a push, staying at 0.7 is not.
  data_->stick = stick;
  constexpr float kPush = 0.5f;
  if (stick.x > kPush && was.x <= kPush) direction = {1.0f, 0.0f};
  if (stick.x < -kPush && was.x >= -kPush) direction = {-1.0f, 0.0f};
  if (stick.y > kPush && was.y <= kPush) direction = {0.0f, 1.0f};
  if (stick.y < -kPush && was.y >= -kPush) direction = {0.0f, -1.0f};
  const bool activate = in.went_down(Key::enter) || in.gamepad_went_down(GamepadButton::a);
  const bool back = in.went_down(Key::escape) || in.gamepad_went_down(GamepadButton::b);
  if (direction == Vec2(0.0f) && !activate && !back) return;

  const auto targets = data_->focus_targets();  // laid out afresh: what is on screen now
  // Going back works without the focus ring showing, and wins over a move or Enter in the same
  // frame.
  if (back) {
    const auto way_back =
        std::find_if(targets.begin(), targets.end(), [](const Data::FocusTarget& t) { return t.button->cancel; });
    if (way_back != targets.end()) way_back->button->simulate_click();
    return;
  }
  if (targets.empty()) return;
  if (!data_->focus_shown) {
    // The first press shows where the focus is; it does not act yet.
    data_->focus_shown = true;
    // Forgets an earlier choice, so the ring appears on the screen's first button.
    data_->focus_moved = false;
    return;
  }
  const Data::FocusTarget* current = data_->follow_focus(targets);
  if (!current) return;
  if (activate) {
    current->button->simulate_click();
  } else if (UiButton* next = Data::neighbour(targets, *current, direction)) {
    data_->focus = next;
    data_->focus_moved = true;
  }
}

// Although const, this may lay out and move the remembered focus through data_, when the focused
// button has gone.
UiButton* Ui::focused() const {
  if (!data_->focus_shown) return nullptr;
  const auto targets = data_->focus_targets();
  const auto* t = data_->follow_focus(targets);
  return t ? t->button : nullptr;
}

void Ui::frame_end() {
  // Objects may be freed after this frame: this layout's pointers go too.
  data_->fresh = false;
  data_->elements.clear();
}

}  // namespace engine
