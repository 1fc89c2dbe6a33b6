/*
 * Builds UI objects in small steps: node makes a child object with a rectangle, and the other
 * helpers place that rectangle and add an image, a text or a button to it. The buttons reuse label
 * and picture for what lies on their face. Textures come from the caller's Skin, so the slice
 * borders used here must agree with the radii chosen in Skin::make. Only the spinner works per
 * frame, through a component that swaps shared frames.
 */
#include "content/ui_builder.h"

#include "platform/time.h"

#include <vector>

namespace content::ui {

using engine::Vec2;
using engine::Vec4;

Skin Skin::make() {
  Skin s;
  // Panels cut it with a border of 18, the same as its corner radius, which leaves 64 - 2 * 18 =
  // 28 pixels in the middle to stretch.
  s.rounded = art::rounded_rect(64, 18.0f, 2.0f);
  // A radius of 31 leaves 64 - 2 * 31 = 2 pixels to stretch, so the ends are practically half
  // circles.
  s.pill = art::rounded_rect(64, 31.0f, 0.0f);
  s.circle = art::rounded_rect(128, 63.0f, 3.0f);
  return s;
}

engine::Object& node(engine::Object& parent, std::string_view name) {
  engine::Object& o = parent.scene().create(name, &parent);
  o.add_component<engine::UiRect>();
  return o;
}

engine::Object& screen(engine::Object& parent, std::string_view name, bool shown) {
  engine::Object& o = node(parent, name);
  o.get_component<engine::UiRect>()->stretch();
  o.set_active(shown);
  return o;
}

engine::Object& panel(engine::Object& parent, const Skin& skin, std::string_view name, Vec2 anchor, Vec2 size,
                      Vec2 offset, Vec4 color) {
  engine::Object& o = node(parent, name);
  o.get_component<engine::UiRect>()->place(anchor, size, offset);
  auto& image = o.add_component<engine::UiImage>();
  image.texture = skin.rounded;
  image.slice_border = 18.0f;
  image.color = color;
  return o;
}

engine::Object& backdrop(engine::Object& parent, std::string_view name, Vec4 color) {
  engine::Object& o = node(parent, name);
  o.get_component<engine::UiRect>()->stretch();
  o.add_component<engine::UiImage>().color = color;
  return o;
}

engine::UiText& label(engine::Object& parent, std::string_view name, std::string_view text, Vec2 anchor, Vec2 size,
                      float font_size, Vec2 offset, Vec4 color, bool bold) {
  engine::Object& o = node(parent, name);
  o.get_component<engine::UiRect>()->place(anchor, size, offset);
  auto& t = o.add_component<engine::UiText>();
  t.text = text;
  t.font_size = font_size;
  t.color = color;
  t.bold = bold;
  t.shadow = Vec4(0.0f, 0.0f, 0.0f, 0.45f);
  return t;
}

engine::UiButton& text_button(engine::Object& parent, const Skin& skin, std::string_view name, std::string_view text,
                              Vec2 anchor, Vec2 size, Vec2 offset, bool accent, std::function<void()> on_click) {
  engine::Object& o = node(parent, name);
  o.get_component<engine::UiRect>()->place(anchor, size, offset);
  auto& image = o.add_component<engine::UiImage>();
  image.texture = skin.pill;
  image.slice_border = 31.0f;
  image.color = accent ? art::palette::kAccent : art::palette::kButton;
  auto& button = o.add_component<engine::UiButton>();
  button.target = &image;
  // An empty function is left out, since calling one throws std::bad_function_call.
  if (on_click) button.on_click.add(std::move(on_click));
  // The label has the button's own size and centre, with type at 42% of the height: a button 100
  // units high gets 42.
  label(o, "Label", text, Vec2(0.5f), size, size.y * 0.42f, Vec2(0.0f), art::palette::kText, true);
  return button;
}

engine::UiButton& icon_button(engine::Object& parent, const Skin& skin, std::string_view name,
                              const engine::TextureRef& icon, Vec2 anchor, float diameter, Vec2 offset, Vec4 color) {
  engine::Object& o = node(parent, name);
  o.get_component<engine::UiRect>()->place(anchor, Vec2(diameter), offset);
  auto& image = o.add_component<engine::UiImage>();
  image.texture = skin.circle;
  image.color = color;
  auto& button = o.add_component<engine::UiButton>();
  button.target = &image;
  auto& glyph = picture(o, "Icon", icon, Vec2(0.5f), Vec2(diameter * 0.62f));
  // The glyph lies over the disc, so it must let the pointer through to the button.
  glyph.raycast_target = false;
  return button;
}

engine::UiImage& picture(engine::Object& parent, std::string_view name, const engine::TextureRef& texture, Vec2 anchor,
                         Vec2 size, Vec2 offset, Vec4 color) {
  engine::Object& o = node(parent, name);
  o.get_component<engine::UiRect>()->place(anchor, size, offset);
  auto& image = o.add_component<engine::UiImage>();
  image.texture = texture;
  image.color = color;
  return image;
}

namespace {

// Turns a spinner by showing its frames in turn.
class SpinnerTurn : public engine::Component {
 public:
  static constexpr int kFrames = 16;
  static constexpr float kTurnsPerSecond = 1.1f;

  void update() override {
    auto* image = object().get_component<engine::UiImage>();
    if (!image) return;
    // Unscaled time keeps it turning when the time scale is 0; fract keeps turn_ below 1, so it
    // loses no precision however long it runs.
    turn_ = glm::fract(turn_ + kTurnsPerSecond * time().unscaled_delta());
    // With turn_ at 0.53 the product is 8.48 and frame 8 is shown; the modulo keeps the index
    // inside the list even if turn_ reached 1.
    image->texture = frames()[static_cast<std::size_t>(turn_ * kFrames) % kFrames];
  }

  // Made once, shared by every spinner.
  static const std::vector<engine::TextureRef>& frames() {
    // A local static is filled at the first call, and its textures then stay until the program
    // ends.
    static const std::vector<engine::TextureRef> made = [] {
      std::vector<engine::TextureRef> f;
      for (int i = 0; i < kFrames; ++i) f.push_back(art::spinner(96, static_cast<float>(i) / kFrames));
      return f;
    }();
    return made;
  }

 private:
  float turn_ = 0.0f;
};

}  // namespace

engine::UiImage& spinner(engine::Object& parent, std::string_view name, Vec2 anchor, Vec2 size, Vec2 offset,
                         Vec4 color) {
  engine::UiImage& image = picture(parent, name, SpinnerTurn::frames().front(), anchor, size, offset, color);
  image.raycast_target = false;
  image.object().add_component<SpinnerTurn>();
  return image;
}

}  // namespace content::ui
