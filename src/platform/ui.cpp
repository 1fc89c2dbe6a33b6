#include "platform/ui.h"

#include "platform/log.h"
#include "platform/script.h"
#include "platform/window.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <typeinfo>
#include <unordered_map>

namespace engine {
namespace {

constexpr Vec2 kHeadlessWindow{1280.0f, 720.0f};

Vec2 window_pixels(World& world) {
  if (Window* w = world.window()) return Vec2(w->size());
  return kHeadlessWindow;
}

template <class T>
T* live(T* component) {
  return component && component->is_active_and_enabled() ? component : nullptr;
}

// The rectangle an object lays its children out in: its own, the canvas's
// for a canvas, or its parent's when it has no rectangle of its own.
UiBox box_of(const Object& object) {
  // Walk up to the canvas, then place the rectangles on the way back down.
  std::vector<const UiRect*> chain;
  const UiCanvas* canvas = nullptr;
  for (const Object* o = &object; o; o = o->parent()) {
    if (const auto* c = o->get_component<UiCanvas>()) {
      canvas = c;
      break;
    }
    if (const auto* r = o->get_component<UiRect>()) chain.push_back(r);
  }
  UiBox box;
  if (canvas) {
    box.max = canvas->size();
  } else {
    World& world = object.world();
    box.max = window_pixels(world) / canvas_scale(window_pixels(world), Vec2(1280.0f, 720.0f));
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) box = (*it)->place_in(box);
  return box;
}

}  // namespace

float canvas_scale(Vec2 window, Vec2 reference) {
  if (reference.x <= 0.0f || reference.y <= 0.0f || window.x <= 0.0f || window.y <= 0.0f) return 1.0f;
  return std::sqrt((window.x / reference.x) * (window.y / reference.y));
}

// ---------------------------------------------------------------------------
// Pointer relay

void UiPointerRelay::dispatch(PointerEvent event) {
  std::vector<Signal<>::Callback> due;
  for (const Entry& e : entries) {
    if (e.event == event && e.callback) due.push_back(e.callback);
  }
  for (const auto& c : due) c();
}

// ---------------------------------------------------------------------------
// UiRect

void UiRect::place(Vec2 anchor, Vec2 size, Vec2 offset, std::optional<Vec2> pivot_at) {
  anchor_min = anchor_max = anchor;
  pivot = pivot_at.value_or(anchor);
  size_delta = size;
  anchored_position = offset;
}

void UiRect::stretch(float inset) {
  anchor_min = Vec2(0.0f);
  anchor_max = Vec2(1.0f);
  pivot = Vec2(0.5f);
  anchored_position = Vec2(0.0f);
  size_delta = Vec2(-2.0f * inset);
}

Vec2 UiRect::parent_size() const {
  const Object* parent = object().parent();
  return parent ? box_of(*parent).size() : box_of(object()).size();
}

void UiRect::set_size(Vec2 size) { size_delta = size - (anchor_max - anchor_min) * parent_size(); }

void UiRect::set_width(float w) { size_delta.x = w - (anchor_max.x - anchor_min.x) * parent_size().x; }

void UiRect::set_height(float h) { size_delta.y = h - (anchor_max.y - anchor_min.y) * parent_size().y; }

UiBox UiRect::box() const { return box_of(object()); }

UiBox UiRect::place_in(const UiBox& parent) const {
  const Vec2 ps = parent.size();
  const Vec2 a0 = parent.min + anchor_min * ps;
  const Vec2 a1 = parent.min + anchor_max * ps;
  const Vec2 size = (a1 - a0) + size_delta;
  const Vec2 pivot_point = a0 + (a1 - a0) * pivot + anchored_position;
  UiBox b;
  b.min = pivot_point - size * pivot;
  b.max = b.min + size;
  return b;
}

// ---------------------------------------------------------------------------
// UiCanvas

float UiCanvas::scale() const { return canvas_scale(window_pixels(world()), reference_resolution); }

Vec2 UiCanvas::size() const { return window_pixels(world()) / scale(); }

void UiCanvas::on_enable() {
  if (world().has_ui()) world().ui().add(*this);
}

void UiCanvas::on_disable() {
  if (world().has_ui()) world().ui().remove(*this);
}

// ---------------------------------------------------------------------------
// UiImage

void UiImage::set_render_alpha(float a) {
  render_alpha_ = a;
  fade_running_ = false;
}

void UiImage::cross_fade_alpha(float target, float duration, bool ignore_time_scale) {
  if (duration <= 0.0f) {
    set_render_alpha(target);
    return;
  }
  fade_from_ = render_alpha_;
  fade_to_ = target;
  fade_duration_ = duration;
  fade_elapsed_ = 0.0f;
  fade_real_time_ = ignore_time_scale;
  fade_running_ = true;
}

void UiImage::update() {
  if (!fade_running_) return;
  fade_elapsed_ += fade_real_time_ ? time().unscaled_delta() : time().delta();
  const float t = std::min(1.0f, fade_elapsed_ / fade_duration_);
  render_alpha_ = t >= 1.0f ? fade_to_ : fade_from_ + (fade_to_ - fade_from_) * t;
  if (t >= 1.0f) fade_running_ = false;
}

// ---------------------------------------------------------------------------
// UiText

Font* UiText::font() const { return world().has_ui() ? &world().ui().font(bold) : nullptr; }

const std::vector<TextLine>& UiText::lines_at(float width) const {
  static const std::vector<TextLine> kNone;
  Font* f = font();
  if (!f) return kNone;
  // Without wrapping the width does not matter, so it is not part of the key.
  const float key_width = wrap ? std::max(width, 0.0f) : -1.0f;
  if (cache_.valid && cache_.font == f->id() && cache_.font_size == font_size && cache_.wrap == wrap &&
      cache_.width == key_width && cache_.text == text) {
    return cache_.lines;
  }
  cache_.lines = f->break_lines(text, font_size, wrap ? key_width : 0.0f);
  cache_.font = f->id();
  cache_.font_size = font_size;
  cache_.wrap = wrap;
  cache_.width = key_width;
  cache_.text = text;
  cache_.valid = true;
  ++cache_.version;
  return cache_.lines;
}

const std::vector<TextLine>& UiText::lines() const {
  const auto* rect = object().get_component<UiRect>();
  return lines_at(rect ? rect->size().x : box_of(object()).size().x);
}

float UiText::height_of_lines(std::size_t count) const {
  Font* f = font();
  if (!f || count == 0) return 0.0f;
  const float line = f->line_height(font_size);
  return line + static_cast<float>(count - 1) * line * line_spacing;
}

float UiText::preferred_height() const { return height_of_lines(lines().size()); }

float UiText::preferred_width() const {
  Font* f = font();
  if (!f) return 0.0f;
  float widest = 0.0f;
  for (const TextLine& line : f->break_lines(text, font_size, 0.0f)) widest = std::max(widest, line.width);
  return widest;
}

const std::vector<UiText::Glyph>& UiText::glyphs(Font& font, float scale, Vec2 box_size) const {
  const std::vector<TextLine>& lines = lines_at(box_size.x);
  Run& r = run_;
  if (r.valid && r.lines == cache_.version && r.font == font.id() && r.epoch == font.atlas_epoch() &&
      r.scale == scale && r.box == box_size && r.align == align && r.overflow == overflow &&
      r.line_spacing == line_spacing) {
    return r.glyphs;
  }
  r.glyphs.clear();
  r.valid = false;
  if (!font.loaded() || font_size <= 0.0f || lines.empty()) return r.glyphs;
  // Taken before rasterising: if the atlas grows while this run is made,
  // the run is stale at once and made again on the next call.
  const std::uint64_t epoch = font.atlas_epoch();

  const float size = font_size;
  const float line = font.line_height(size);
  const float step = line * line_spacing;
  std::size_t count = lines.size();
  if (!overflow) {
    // Truncate: only whole lines that fit in the box are drawn.
    const float slack = 1e-3f * line;
    if (box_size.y + slack < line) {
      count = 0;
    } else if (step > 0.0f) {
      count = std::min(count, static_cast<std::size_t>(std::floor((box_size.y - line + slack) / step)) + 1);
    }
  }

  const int a = static_cast<int>(align);
  const int row = a / 3;  // upper, middle, lower
  const int col = a % 3;  // left, center, right
  const float block = height_of_lines(count);
  const float top = row == 0 ? 0.0f : row == 1 ? (box_size.y - block) * 0.5f : box_size.y - block;

  // Glyphs come from the whole pixel size they are drawn at; horizontal
  // placement uses that size's own metrics so lines stay evenly spaced.
  const int pixels = std::clamp(static_cast<int>(std::lround(size * scale)), 1, Font::kMaxPixelSize);
  const float px = static_cast<float>(pixels);
  const float per_unit = px / size;
  const float right = box_size.x * scale;
  for (std::size_t i = 0; i < count; ++i) {
    const TextLine& l = lines[i];
    const float width = l.width * per_unit;
    float pen = col == 0 ? 0.0f : col == 1 ? (right - width) * 0.5f : right - width;
    const float baseline = std::round((top + font.ascent(size) + static_cast<float>(i) * step) * scale);
    for (std::size_t j = 0; j < l.text.size(); ++j) {
      const char32_t c = l.text[j];
      if (j > 0) pen += font.kerning(l.text[j - 1], c, px);
      if (const AtlasGlyph* g = font.glyph(c, pixels)) {
        Glyph out;
        out.min = Vec2(std::round(pen) + static_cast<float>(g->offset.x), baseline + static_cast<float>(g->offset.y));
        out.max = out.min + Vec2(g->size);
        // Texture coordinates as of now; a later growth of the atlas moves
        // the epoch and so remakes the run.
        const Vec2 dims(static_cast<float>(font.atlas()->width), static_cast<float>(font.atlas()->height));
        out.uv_min = Vec2(g->position) / dims;
        out.uv_max = Vec2(g->position + g->size) / dims;
        r.glyphs.push_back(out);
      }
      pen += font.advance(c, px);
    }
  }
  r.lines = cache_.version;
  r.font = font.id();
  r.epoch = epoch;
  r.scale = scale;
  r.box = box_size;
  r.align = align;
  r.overflow = overflow;
  r.line_spacing = line_spacing;
  r.valid = true;
  return r.glyphs;
}

// ---------------------------------------------------------------------------
// UiButton

void UiButton::set_interactable(bool on) { interactable_ = on; }

bool UiButton::interactable_in_hierarchy() const {
  if (!interactable_ || !enabled()) return false;
  for (const Object* o = &object(); o; o = o->parent()) {
    const auto* g = o->get_component<UiCanvasGroup>();
    if (g && g->enabled() && !g->interactable) return false;
  }
  return true;
}

bool UiButton::pointer_down() {
  if (!is_active_and_enabled() || !interactable_in_hierarchy()) return false;
  ++pressers_;
  on_press.invoke();
  return true;
}

void UiButton::pointer_up(bool over) {
  if (pressers_ <= 0) return;
  --pressers_;
  on_release.invoke();
  // The release may have hidden or switched off the button.
  if (over && is_active_and_enabled() && interactable_in_hierarchy()) on_click.invoke();
}

void UiButton::simulate_click() {
  if (pointer_down()) pointer_up(true);
}

void UiButton::on_disable() { pressers_ = 0; }

// ---------------------------------------------------------------------------
// Ui

namespace {

struct CanvasFrame {
  UiCanvas* canvas;
  float scale;
};

// One drawn or hit-tested object of this frame's layout, in drawing order.
struct Element {
  Object* object;
  UiBox box;  // canvas units
  std::uint32_t canvas;
  float alpha;  // product of the canvas groups above
  bool raycast;
  UiImage* image;
  UiText* text;
};

// The UI components of one object, first of each kind.
struct Parts {
  UiRect* rect = nullptr;
  UiCanvas* canvas = nullptr;
  UiCanvasGroup* group = nullptr;
  UiImage* image = nullptr;
  UiText* text = nullptr;
  UiButton* button = nullptr;
};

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

struct Ui::Data {
  std::vector<UiCanvas*> canvases;  // registered, in registration order
  std::vector<CanvasFrame> frame;   // this frame's, in drawing order
  std::vector<Element> elements;
  std::unordered_map<const UiImage*, Vec4> tints;  // images that show a button's state
  bool fresh = false;

  std::filesystem::path font_paths[2] = {default_font_path(false), default_font_path(true)};
  std::unique_ptr<Font> fonts[2];

  // Each pointer that is down remembers what it went down on.
  struct PointerState {
    std::int64_t id;
    ObjectRef handler;
    Ref<UiButton> button;  // set if the pointer pressed it
  };
  std::vector<PointerState> pointers;
  std::size_t quads_drawn = 0;

  // Keys and the gamepad: the button they act on, whether its ring shows,
  // and the left stick of the last frame (a push past half way is a move).
  Ref<UiButton> focus;
  bool focus_shown = false;
  bool focus_moved = false;  // the player moved it on this screen; else it keeps to the screen's first
  Vec2 stick{0.0f};

  // A button the keys can reach: shown, usable, navigable and on top at its
  // centre (not under a screen laid over it). Window pixels.
  struct FocusTarget {
    UiButton* button;
    Vec2 centre;
    Vec2 min, max;
    float scale;  // window pixels per canvas unit
  };
  std::vector<FocusTarget> focus_targets() {
    if (!fresh) layout();
    std::vector<FocusTarget> out;
    for (const Element& e : elements) {
      UiButton* b = live(e.object->get_component<UiButton>());
      if (!b || !b->navigable || !b->interactable_in_hierarchy() || !e.object->active_in_hierarchy()) continue;
      const float scale = frame[e.canvas].scale;
      const Vec2 centre = e.box.centre() * scale;
      if (Ui::pointer_handler(hit(centre)) != e.object) continue;  // one element per object: no repeats
      out.push_back(FocusTarget{b, centre, e.box.min * scale, e.box.max * scale, scale});
    }
    return out;
  }

  // The focused button among `targets`. Until the player moves it, it is
  // the screen's first button, also while a screen's buttons are still
  // coming up; when its screen goes, the next screen's first one.
  const FocusTarget* follow_focus(const std::vector<FocusTarget>& targets) {
    for (int pass = 0; pass < 2; ++pass) {
      if (!focus_moved) focus = first_focus(targets);
      for (const FocusTarget& t : targets) {
        if (t.button == focus.get()) return &t;
      }
      focus_moved = false;
    }
    return nullptr;
  }

  // Where the focus starts on a screen: its preferred button, else the
  // first in reading order (rows top to bottom, then left to right).
  static UiButton* first_focus(const std::vector<FocusTarget>& targets) {
    const FocusTarget* best = nullptr;
    for (const FocusTarget& t : targets) {
      if (t.button->preferred_focus) return t.button;
      const bool earlier = !best || t.centre.y < best->centre.y - 8.0f ||
                           (std::abs(t.centre.y - best->centre.y) <= 8.0f && t.centre.x < best->centre.x);
      if (earlier) best = &t;
    }
    return best ? best->button : nullptr;
  }

  // The next button from `from` in `direction`: the one ahead whose centre
  // is nearest, counting a step aside twice as far as one straight on.
  static UiButton* neighbour(const std::vector<FocusTarget>& targets, const FocusTarget& from, Vec2 direction) {
    UiButton* best = nullptr;
    float best_score = 0.0f;
    for (const FocusTarget& t : targets) {
      if (t.button == from.button) continue;
      const Vec2 v = t.centre - from.centre;
      const float ahead = glm::dot(v, direction);
      if (ahead < 1.0f) continue;
      const float aside = std::abs(v.x * direction.y - v.y * direction.x);
      const float score = ahead + 2.0f * aside;
      if (!best || score < best_score) best = t.button, best_score = score;
    }
    return best;
  }

  void walk(Object& o, const UiBox& parent, float alpha, bool interactable, bool blocks, std::uint32_t canvas,
            bool root) {
    if (!o.active_self() || o.destroying()) return;
    const Parts parts = parts_of(o);
    // A canvas inside this tree is a tree of its own.
    if (!root && live(parts.canvas)) return;
    UiBox box = parent;
    if (!root && parts.rect) box = parts.rect->place_in(parent);
    if (const auto* g = live(parts.group)) {
      alpha *= g->alpha;
      interactable = interactable && g->interactable;
      blocks = blocks && g->blocks_raycasts;
    }
    UiImage* image = live(parts.image);
    UiText* text = live(parts.text);
    if (image || text) {
      const bool raycast = blocks && ((image && image->raycast_target) || (text && text->raycast_target));
      elements.push_back(Element{&o, box, canvas, alpha, raycast, image, text});
    }
    float children_alpha = alpha;
    if (const auto* b = live(parts.button)) {
      const bool usable = interactable && b->interactable();
      if (const UiImage* target = b->target ? b->target.get() : image) {
        tints[target] = !usable ? b->disabled_tint : b->pressed() ? b->pressed_tint : b->normal_tint;
      }
      if (!usable) children_alpha *= b->disabled_content_alpha;
    }
    for (Object* child : o.children()) walk(*child, box, children_alpha, interactable, blocks, canvas, false);
  }

  void layout() {
    elements.clear();
    frame.clear();
    tints.clear();
    for (UiCanvas* c : canvases) {
      if (c->is_active_and_enabled() && !c->object().destroying()) frame.push_back(CanvasFrame{c, c->scale()});
    }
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

  Object* hit(Vec2 window_point) {
    if (!fresh) layout();
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
      if (!it->raycast || it->object->destroying() || !it->object->active_in_hierarchy()) continue;
      if (it->box.contains(window_point / frame[it->canvas].scale)) return it->object;
    }
    return nullptr;
  }
};

Ui::Ui(World& world) : data_(std::make_unique<Data>()), world_(world) {}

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

void Ui::set_font_files(std::filesystem::path regular, std::filesystem::path bold) {
  data_->font_paths[0] = std::move(regular);
  data_->font_paths[1] = std::move(bold);
  data_->fonts[0].reset();
  data_->fonts[1].reset();
}

std::size_t Ui::quads_drawn() const { return data_->quads_drawn; }

void Ui::layout() { data_->layout(); }

Object* Ui::hit_test(Vec2 window_pixels) const { return data_->hit(window_pixels); }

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
      std::erase_if(states, [&](const Data::PointerState& s) { return s.id == p.id; });
      Object* handler = pointer_handler(data_->hit(p.position));
      Data::PointerState state{p.id, ObjectRef(handler), {}};
      if (handler) {
        if (auto* b = live(handler->get_component<UiButton>()); b && b->pointer_down()) state.button = b;
        if (auto* r = live(handler->get_component<UiPointerRelay>())) r->dispatch(PointerEvent::down);
      }
      states.push_back(std::move(state));
    }
    if (p.went_up) {
      auto it = std::find_if(states.begin(), states.end(), [&](const Data::PointerState& s) { return s.id == p.id; });
      if (it == states.end()) continue;
      const Data::PointerState state = *it;
      states.erase(it);
      Object* down_on = state.handler.get();
      const bool over = down_on && pointer_handler(data_->hit(p.position)) == down_on;
      if (UiButton* b = state.button.get()) b->pointer_up(over);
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

UiButton* Ui::focused() const {
  if (!data_->focus_shown) return nullptr;
  const auto targets = data_->focus_targets();
  const auto* t = data_->follow_focus(targets);
  return t ? t->button : nullptr;
}

namespace {

// Four thin bars just outside the focused button, in window pixels.
void draw_focus_ring(Vec2 min, Vec2 max, float scale, Vec4 color, OverlayDrawList& out) {
  const float gap = 4.0f * scale;
  const float width = 3.0f * scale;
  min -= Vec2(gap);
  max += Vec2(gap);
  auto bar = [&](Vec2 a, Vec2 b) {
    OverlayQuad q;
    q.color = color;
    q.min = a;
    q.max = b;
    out.add(q);
  };
  bar({min.x - width, min.y - width}, {max.x + width, min.y});
  bar({min.x - width, max.y}, {max.x + width, max.y + width});
  bar({min.x - width, min.y}, {min.x, max.y});
  bar({max.x, min.y}, {max.x + width, max.y});
}

void draw_image(const Element& e, float scale, const std::unordered_map<const UiImage*, Vec4>& tints,
                OverlayDrawList& out) {
  const UiImage& image = *e.image;
  Vec4 color = image.color;
  if (auto it = tints.find(&image); it != tints.end()) color *= it->second;
  color.a *= image.render_alpha() * e.alpha;
  if (color.a <= 0.0f) return;
  const Vec2 min = e.box.min * scale;
  const Vec2 max = e.box.max * scale;
  if (max.x <= min.x || max.y <= min.y) return;

  OverlayQuad q;
  q.color = color;
  q.texture = image.texture;
  if (!image.texture || image.slice_border <= 0.0f || image.texture->width <= 0 || image.texture->height <= 0) {
    q.min = min;
    q.max = max;
    out.add(q);
    return;
  }
  // Nine pieces: corners keep their size, edges stretch one way, the middle
  // both. Borders shrink to fit a box smaller than two of them.
  const float border = std::min({image.slice_border * scale, (max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f});
  const Vec2 uv_border(image.slice_border / static_cast<float>(image.texture->width),
                       image.slice_border / static_cast<float>(image.texture->height));
  const float xs[4] = {min.x, min.x + border, max.x - border, max.x};
  const float ys[4] = {min.y, min.y + border, max.y - border, max.y};
  const float us[4] = {0.0f, uv_border.x, 1.0f - uv_border.x, 1.0f};
  const float vs[4] = {0.0f, uv_border.y, 1.0f - uv_border.y, 1.0f};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
      q.min = {xs[col], ys[row]};
      q.max = {xs[col + 1], ys[row + 1]};
      q.uv_min = {us[col], vs[row]};
      q.uv_max = {us[col + 1], vs[row + 1]};
      out.add(q);
    }
  }
}

void draw_text(const Element& e, float scale, Font& font, OverlayDrawList& out) {
  const UiText& t = *e.text;
  const std::vector<UiText::Glyph>& glyphs = t.glyphs(font, scale, e.box.size());
  if (glyphs.empty()) return;
  // Whole pixels, so that every glyph lands on the pixel grid it was made for.
  const Vec2 origin = glm::round(e.box.min * scale);
  OverlayQuad q;
  q.texture = font.atlas();
  auto emit = [&](Vec4 color, Vec2 offset) {
    q.color = color;
    for (const UiText::Glyph& g : glyphs) {
      q.min = origin + offset + g.min;
      q.max = origin + offset + g.max;
      q.uv_min = g.uv_min;
      q.uv_max = g.uv_max;
      out.add(q);
    }
  };
  if (t.shadow.a > 0.0f) {
    Vec2 offset = glm::round(t.shadow_offset * scale);
    // A shadow asked for is never lost to rounding at small scales.
    if (offset == Vec2(0.0f) && t.shadow_offset != Vec2(0.0f)) offset = glm::sign(t.shadow_offset);
    Vec4 shadow = t.shadow;
    shadow.a *= e.alpha;
    emit(shadow, offset);
  }
  Vec4 color = t.color;
  color.a *= e.alpha;
  if (color.a > 0.0f) emit(color, Vec2(0.0f));
}

}  // namespace

void Ui::frame_late() {
  data_->layout();
  if (!world_.has_renderer() || !world_.renderer().collects_overlay()) return;
  OverlayDrawList& out = world_.renderer().overlay();
  const std::size_t start = out.quads.size();
  // Rasterising a new glyph can grow or rebuild an atlas, which moves the
  // texture coordinates of quads already made: then the UI draws again.
  // Only fonts in use are asked: a font is read when text first needs it.
  auto epochs = [this] {
    std::uint64_t sum = 0;
    for (const auto& f : data_->fonts) sum += f ? f->atlas_epoch() : 0;
    return sum;
  };
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::uint64_t before = epochs();
    out.quads.resize(start);
    for (const Element& e : data_->elements) {
      const float scale = data_->frame[e.canvas].scale;
      if (e.image) draw_image(e, scale, data_->tints, out);
      if (e.text) draw_text(e, scale, font(e.text->bold), out);
    }
    if (epochs() == before) break;
  }
  if (data_->focus_shown) {
    const auto targets = data_->focus_targets();
    if (const auto* t = data_->follow_focus(targets)) draw_focus_ring(t->min, t->max, t->scale, focus_color, out);
  }
  data_->quads_drawn = out.quads.size() - start;
}

void Ui::frame_end() {
  // Objects may be freed after this frame: this layout's pointers go too.
  data_->fresh = false;
  data_->elements.clear();
}

// ---------------------------------------------------------------------------
// Script commands

namespace {

using Step = ScriptRunner::Step;

// Pointer ids of scripted taps: far from the mouse (0) and from the small
// finger ids a touch screen hands out.
constexpr std::int64_t kClickPointer = 1'000'000;
constexpr std::int64_t kFirstTouchPointer = 1'000'001;

struct ScriptPointers {
  Vec2 click_at{0.0f};
  std::map<std::string, std::int64_t, std::less<>> ids;  // one pointer per path, kept for the run
  std::map<std::string, Vec2, std::less<>> held;         // paths with a pointer down, and where
  std::int64_t next_id = kFirstTouchPointer;
};

// Where a scripted pointer goes down on PATH: the centre of its rectangle in
// window pixels. Fails the line (and returns nothing) when no finger could
// press it.
std::optional<Vec2> pointer_target(ScriptRunner& r, const ScriptLine& l, std::string_view path) {
  World& world = r.world();
  if (!world.has_ui()) {
    r.fail(l, "there is no UI");
    return std::nullopt;
  }
  Object* o = r.resolve(path);
  if (!o) {
    r.fail(l, "no such object");
    return std::nullopt;
  }
  auto* button = o->get_component<UiButton>();
  if (!button && !o->get_component<UiPointerRelay>()) {
    r.fail(l, "it has no button");
    return std::nullopt;
  }
  if (!o->active_in_hierarchy()) {
    r.fail(l, o->active_self() ? "it is under a hidden parent" : "it is hidden");
    return std::nullopt;
  }
  if (button && !button->interactable_in_hierarchy()) {
    r.fail(l, "it is not interactable");
    return std::nullopt;
  }
  const auto* canvas = o->get_component_in_parent<UiCanvas>();
  if (!canvas) {
    r.fail(l, "it is not under a canvas");
    return std::nullopt;
  }
  const auto* rect = o->get_component<UiRect>();
  const Vec2 centre = world.ui().to_window(*canvas, rect ? rect->box().centre() : canvas->size() * 0.5f);
  // A covered button is not pressed, as under a finger; say so, since a
  // script that taps it usually did not mean that.
  Ui& ui = world.ui();
  ui.layout();
  Object* hit = ui.hit_test(centre);
  if (Ui::pointer_handler(hit) != o) {
    world.log().warning("script: {}: the pointer lands on \"{}\", not on \"{}\"", l.text,
                        hit ? hit->path() : std::string("nothing"), o->path());
  }
  return centre;
}

std::optional<std::string> words_or(const ScriptLine& l, std::size_t count, std::string_view usage) {
  if (l.words.size() != count) return fmt::format("expected: {}", usage);
  return std::nullopt;
}

UiText* label_of(Object& o) { return o.get_component_in_children<UiText>(true); }

// The label a script line's PATH names, or nullptr after reporting why not.
const UiText* script_label(ScriptRunner& r, const ScriptLine& l) {
  Object* o = r.resolve(l.words[2]);
  if (!o) {
    r.fail(l, "no such object");
    return nullptr;
  }
  const UiText* label = label_of(*o);
  if (!label) r.fail(l, "it has no text label");
  return label;
}

}  // namespace

void add_ui_script_commands(ScriptRunner& runner) {
  auto pointers = std::make_shared<ScriptPointers>();

  runner.add_command(
      "click", [](const ScriptLine& l) { return words_or(l, 2, "click PATH"); },
      [pointers](ScriptRunner& r, const ScriptLine& l, bool first) {
    // Down in one frame, up in the next, at the same place; the line
    // after it runs once the UI has seen the release.
    if (first) {
      const auto at = pointer_target(r, l, l.words[1]);
      if (!at) return Step::failed;
      pointers->click_at = *at;
      r.scratch() = 0;
      r.world().input().pointer_down(kClickPointer, *at);
      return Step::waiting;
    }
    if (r.scratch() == 0) {
      r.scratch() = 1;
      r.world().input().pointer_up(kClickPointer, pointers->click_at);
      return Step::waiting;
    }
    return Step::done;
      });

  runner.add_command(
      "touch",
      [](const ScriptLine& l) -> std::optional<std::string> {
        if (l.words.size() != 3 || (l.words[1] != "down" && l.words[1] != "up")) return "expected: touch down|up PATH";
        return std::nullopt;
      },
      [pointers](ScriptRunner& r, const ScriptLine& l, bool first) {
    // The line after it runs once the UI has seen the pointer.
    if (!first) return Step::done;
    const std::string& path = l.words[2];
    auto id = pointers->ids.find(path);
    if (id == pointers->ids.end()) id = pointers->ids.emplace(path, pointers->next_id++).first;
    if (l.words[1] == "down") {
      if (pointers->held.contains(path)) {
        r.fail(l, "a pointer is already down on it");
        return Step::failed;
      }
      const auto at = pointer_target(r, l, path);
      if (!at) return Step::failed;
      pointers->held.emplace(path, *at);
      r.world().input().pointer_down(id->second, *at);
      return Step::waiting;
    }
    auto held = pointers->held.find(path);
    if (held == pointers->held.end()) {
      r.fail(l, "no pointer is down on it");
      return Step::failed;
    }
    r.world().input().pointer_up(id->second, held->second);
    pointers->held.erase(held);
    return Step::waiting;
      });

  runner.add_command(
      "expect text", [](const ScriptLine& l) { return words_or(l, 4, "expect text PATH \"TEXT\""); },
      [](ScriptRunner& r, const ScriptLine& l, bool) {
    const UiText* label = script_label(r, l);
    if (!label) return Step::failed;
    if (label->text != l.words[3]) {
      r.fail(l, fmt::format("found \"{}\"", label->text));
      return Step::failed;
    }
    return Step::done;
      });

  runner.add_command(
      "expect match",
      [](const ScriptLine& l) -> std::optional<std::string> {
        if (l.words.size() != 4) return "expected: expect match PATH \"REGEX\"";
        try {
          std::regex check(l.words[3], std::regex::ECMAScript);
        } catch (const std::regex_error& e) { return fmt::format("not a regular expression: {}", e.what()); }
        return std::nullopt;
      },
      [](ScriptRunner& r, const ScriptLine& l, bool) {
    const UiText* label = script_label(r, l);
    if (!label) return Step::failed;
    // Checked when the script was read, so this cannot throw.
    const std::regex pattern(l.words[3], std::regex::ECMAScript);
    if (!std::regex_search(label->text, pattern)) {
      r.fail(l, fmt::format("found \"{}\"", label->text));
      return Step::failed;
    }
    return Step::done;
      });

  runner.add_dump_detail([](Object& o) {
    std::string out;
    if (const auto* t = o.get_component<UiText>()) out = fmt::format("\"{}\"", t->text);
    if (const auto* b = o.get_component<UiButton>()) {
      if (!out.empty()) out += ' ';
      out += b->interactable_in_hierarchy() ? "[button]" : "[button, not interactable]";
    }
    return out;
  });
}

}  // namespace engine
