/*
 * Places UI rectangles, lays text out as textured glyph quads, fades images and turns pointer
 * presses into button signals. Boxes are not stored: each query climbs to the nearest canvas and
 * places the rectangles on the way down, so a change in a parent is seen at once. Text keeps two
 * caches, broken lines in canvas units and glyphs in window pixels; the second checks the first's
 * version and the atlas epoch to know when it is stale. A button counts its presses, and a release
 * clicks only if the button can still be used.
 */
#include "platform/ui.h"

#include "platform/ui_data.h"
#include "platform/window.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace ui_detail {

// Window size used when the world has no window, so that layout still has a real area to work in.
constexpr Vec2 kHeadlessWindow{1280.0f, 720.0f};

Vec2 window_pixels(World& world) {
  if (Window* w = world.window()) return Vec2(w->size());
  return kHeadlessWindow;
}

}  // namespace ui_detail

namespace {

using ui_detail::window_pixels;

// The rectangle an object lays its children out in: its own, the canvas's
// for a canvas, or its parent's when it has no rectangle of its own.
UiBox box_of(const Object& object) {
  // Walk up to the canvas, then place the rectangles on the way back down.
  std::vector<const UiRect*> chain;
  const UiCanvas* canvas = nullptr;
  for (const Object* o = &object; o; o = o->parent()) {
    if (const auto* c = o->get_component<UiCanvas>()) {
      // The nearest canvas ends the climb, and a UiRect on the canvas's own object is not applied.
      canvas = c;
      break;
    }
    // An object without a rectangle adds nothing, so its children are laid out in the box above
    // it.
    if (const auto* r = o->get_component<UiRect>()) chain.push_back(r);
  }
  UiBox box;
  if (canvas) {
    box.max = canvas->size();
  } else {
    World& world = object.world();
    // Without a canvas, the window is treated as one with a 1280 x 720 reference: 2560 x 1440
    // pixels has scale 2 and gives a box of 1280 x 720.
    box.max = window_pixels(world) / canvas_scale(window_pixels(world), Vec2(1280.0f, 720.0f));
  }
  // The chain was gathered from the inside out, and place_in needs the parent's finished box, so
  // it runs from the outermost rectangle.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) box = (*it)->place_in(box);
  return box;
}

}  // namespace

float canvas_scale(Vec2 window, Vec2 reference) {
  if (reference.x <= 0.0f || reference.y <= 0.0f || window.x <= 0.0f || window.y <= 0.0f) return 1.0f;
  // The geometric mean of both ratios: a window twice as wide as the reference and equally high
  // gets about 1.41. The guard above gives 1 for empty sizes, so callers can divide by the result.
  return std::sqrt((window.x / reference.x) * (window.y / reference.y));
}

// ---------------------------------------------------------------------------
// Pointer relay

void UiPointerRelay::dispatch(PointerEvent event) {
  // Callbacks are copied before the first one runs, so one that changes `entries` cannot upset the
  // loop.
  std::vector<Signal<>::Callback> due;
  for (const Entry& e : entries) {
    if (e.event == event && e.callback) due.push_back(e.callback);
  }
  for (const auto& c : due) c();
}

// ---------------------------------------------------------------------------
// UiRect

void UiRect::place(Vec2 anchor, Vec2 size, Vec2 offset, std::optional<Vec2> pivot_at) {
  // With both anchors on one point the anchor span is zero and size_delta is the whole size. The
  // pivot defaults to the anchor: at x = 1, an offset of -10 leaves the right edge 10 inside the
  // parent's.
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
  // The anchors span the whole parent, so a negative delta shrinks it: inset 10 in a width of 400
  // gives 380, from 10 to 390.
  size_delta = Vec2(-2.0f * inset);
}

Vec2 UiRect::parent_size() const {
  const Object* parent = object().parent();
  return parent ? box_of(*parent).size() : box_of(object()).size();
}

// Solves place_in's size formula for size_delta: with anchors 0 and 1 in a parent 400 wide, a
// width of 300 needs -100. It uses the parent's size now, so with anchors apart the size still
// follows later changes of the parent.
void UiRect::set_size(Vec2 size) { size_delta = size - (anchor_max - anchor_min) * parent_size(); }

void UiRect::set_width(float w) { size_delta.x = w - (anchor_max.x - anchor_min.x) * parent_size().x; }

void UiRect::set_height(float h) { size_delta.y = h - (anchor_max.y - anchor_min.y) * parent_size().y; }

UiBox UiRect::box() const { return box_of(object()); }

UiBox UiRect::place_in(const UiBox& parent) const {
  const Vec2 ps = parent.size();
  const Vec2 a0 = parent.min + anchor_min * ps;
  const Vec2 a1 = parent.min + anchor_max * ps;
  const Vec2 size = (a1 - a0) + size_delta;
  // The pivot serves twice: as a point in the anchor span and as the point of the rectangle put
  // there. Parent 0 to 400, anchors and pivot 0.5, size 100 and offset 20 put it at 220, so the
  // box runs from 170 to 270.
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
  // A world without a UI skips this; layout still works, as it finds the canvas through the object
  // tree.
  if (world().has_ui()) world().ui().add(*this);
}

void UiCanvas::on_disable() {
  if (world().has_ui()) world().ui().remove(*this);
}

// ---------------------------------------------------------------------------
// UiImage

void UiImage::set_render_alpha(float a) {
  render_alpha_ = a;
  // Otherwise update() would overwrite the new alpha in the next frame.
  fade_running_ = false;
}

void UiImage::cross_fade_alpha(float target, float duration, bool ignore_time_scale) {
  // Also keeps zero out of fade_duration_, which update() divides by.
  if (duration <= 0.0f) {
    set_render_alpha(target);
    return;
  }
  // Starts from the alpha shown now, so a fade begun during another does not jump.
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
  // From 1 to 0 over 0.5 s, after 0.2 s t is 0.4 and the alpha 0.6. The end takes the target
  // itself, free of rounding.
  render_alpha_ = t >= 1.0f ? fade_to_ : fade_from_ + (fade_to_ - fade_from_) * t;
  if (t >= 1.0f) fade_running_ = false;
}

// ---------------------------------------------------------------------------
// UiText

Font* UiText::font() const { return world().has_ui() ? &world().ui().font(bold) : nullptr; }

// The reference points into the cache, so its contents change when the text is next broken again.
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
  // A wrapping text in a box with no width passes 0, which break_lines takes as no limit: it then
  // breaks at newlines only.
  cache_.lines = f->break_lines(text, font_size, wrap ? key_width : 0.0f);
  cache_.font = f->id();
  cache_.font_size = font_size;
  cache_.wrap = wrap;
  cache_.width = key_width;
  cache_.text = text;
  cache_.valid = true;
  // Lets glyphs() see that the lines changed without comparing them.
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
  // The first line takes its full height and each further one a spaced step: three lines of 20 at
  // spacing 1.5 take 20 + 2 * 30 = 80. Zero lines return earlier, as count - 1 would wrap around.
  return line + static_cast<float>(count - 1) * line * line_spacing;
}

float UiText::preferred_height() const { return height_of_lines(lines().size()); }

float UiText::preferred_width() const {
  Font* f = font();
  if (!f) return 0.0f;
  float widest = 0.0f;
  // Broken without a limit and outside the cache, so asking does not throw away the wrapped lines.
  for (const TextLine& line : f->break_lines(text, font_size, 0.0f)) widest = std::max(widest, line.width);
  return widest;
}

const std::vector<UiText::Glyph>& UiText::glyphs(Font& font, float scale, Vec2 box_size) const {
  // Must come before the check below: it may break the text again and move cache_.version.
  const std::vector<TextLine>& lines = lines_at(box_size.x);
  Run& r = run_;
  if (r.valid && r.lines == cache_.version && r.font == font.id() && r.epoch == font.atlas_epoch() &&
      r.scale == scale && r.box == box_size && r.align == align && r.overflow == overflow &&
      r.line_spacing == line_spacing) {
    return r.glyphs;
  }
  r.glyphs.clear();
  // Stays false until the run is complete, so the early return below is not kept as a result.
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
      // The first line needs its full height, each further one a step: a box of 70 with line and
      // step 20 gives floor(50 / 20) + 1 = 3 lines.
      count = std::min(count, static_cast<std::size_t>(std::floor((box_size.y - line + slack) / step)) + 1);
    }
  }

  const int a = static_cast<int>(align);
  // The alignments count row by row: 5 is row 1, column 2, so middle right.
  const int row = a / 3;  // upper, middle, lower
  const int col = a % 3;  // left, center, right
  // Uses the lines left after truncation, so cut text is still aligned as a block.
  const float block = height_of_lines(count);
  const float top = row == 0 ? 0.0f : row == 1 ? (box_size.y - block) * 0.5f : box_size.y - block;

  // Glyphs come from the whole pixel size they are drawn at; horizontal
  // placement uses that size's own metrics so lines stay evenly spaced.
  const int pixels = std::clamp(static_cast<int>(std::lround(size * scale)), 1, Font::kMaxPixelSize);
  const float px = static_cast<float>(pixels);
  // Differs from `scale` because the pixel size is whole: size 15 at scale 1.5 is drawn at 23, so
  // this is 23 / 15. Line widths scaled by it match the glyphs drawn.
  const float per_unit = px / size;
  const float right = box_size.x * scale;
  for (std::size_t i = 0; i < count; ++i) {
    const TextLine& l = lines[i];
    const float width = l.width * per_unit;
    float pen = col == 0 ? 0.0f : col == 1 ? (right - width) * 0.5f : right - width;
    // Worked out from the line's index, not added up, so rounding to whole pixels does not drift
    // down the block.
    const float baseline = std::round((top + font.ascent(size) + static_cast<float>(i) * step) * scale);
    for (std::size_t j = 0; j < l.text.size(); ++j) {
      const char32_t c = l.text[j];
      if (j > 0) pen += font.kerning(l.text[j - 1], c, px);
      if (const AtlasGlyph* g = font.glyph(c, pixels)) {
        Glyph out;
        // Only the drawn position is rounded; the pen keeps its fraction, so spacing errors do not
        // add up.
        out.min = Vec2(std::round(pen) + static_cast<float>(g->offset.x), baseline + static_cast<float>(g->offset.y));
        out.max = out.min + Vec2(g->size);
        // Texture coordinates as of now; a later growth of the atlas moves
        // the epoch and so remakes the run.
        const Vec2 dims(static_cast<float>(font.atlas()->width), static_cast<float>(font.atlas()->height));
        out.uv_min = Vec2(g->position) / dims;
        out.uv_max = Vec2(g->position + g->size) / dims;
        r.glyphs.push_back(out);
      }
      // Outside the test above, so blanks, which have no glyph, still move the pen.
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
    // A disabled group is passed over, but one enabled group that is not interactable, at any
    // level, blocks the button.
    const auto* g = o->get_component<UiCanvasGroup>();
    if (g && g->enabled() && !g->interactable) return false;
  }
  return true;
}

bool UiButton::pointer_down() {
  if (!is_active_and_enabled() || !interactable_in_hierarchy()) return false;
  // A count, not a flag, so several pointers can press at once. It goes up before the signal: if a
  // handler disables the button, on_disable() clears this press too.
  ++pressers_;
  on_press.invoke();
  return true;
}

void UiButton::pointer_up(bool over) {
  // A release with no counted press, such as one after the button was disabled, gives neither
  // signal.
  if (pressers_ <= 0) return;
  --pressers_;
  on_release.invoke();
  // The release may have hidden or switched off the button.
  if (over && is_active_and_enabled() && interactable_in_hierarchy()) on_click.invoke();
}

void UiButton::simulate_click() {
  // Takes the same path as a pointer, so a button that cannot be pressed gives no signals.
  if (pointer_down()) pointer_up(true);
}

void UiButton::on_disable() { pressers_ = 0; }

}  // namespace engine
