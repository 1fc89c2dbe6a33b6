#include "platform/ui_data.h"

#include <algorithm>
#include <unordered_map>

namespace engine {
namespace {

using ui_detail::Element;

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

}  // namespace engine
