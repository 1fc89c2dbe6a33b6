// Helpers for building UI trees in content code: panels, labels, buttons and
// icon buttons in the game's look, placed with anchors in canvas units
// (1280x720 reference, top-left origin).
#pragma once

#include "content/ui_art.h"
#include "platform/scene.h"
#include "platform/ui.h"

#include <functional>
#include <string>
#include <string_view>

namespace content::ui {

/// Shared art for one canvas: keep one per scene so every panel shares it.
struct Skin {
  engine::TextureRef rounded;  ///< 9-slice rounded rectangle
  engine::TextureRef pill;     ///< 9-slice, fully rounded ends
  engine::TextureRef circle;   ///< a disc, for round buttons
  static Skin make();
};

/// A bare UI object under `parent` with a rectangle.
engine::Object& node(engine::Object& parent, std::string_view name);

/// A full-screen object (stretched over its parent).
engine::Object& screen(engine::Object& parent, std::string_view name, bool shown = false);

/// A rounded panel of `size` at `anchor` (+ offset).
engine::Object& panel(engine::Object& parent, const Skin& skin, std::string_view name, engine::Vec2 anchor,
                      engine::Vec2 size, engine::Vec2 offset = engine::Vec2(0.0f),
                      engine::Vec4 color = art::palette::kPanel);

/// A full-screen flat colour that catches pointers (dims what is behind).
engine::Object& backdrop(engine::Object& parent, std::string_view name, engine::Vec4 color);

/// A text label.
engine::UiText& label(engine::Object& parent, std::string_view name, std::string_view text, engine::Vec2 anchor,
                      engine::Vec2 size, float font_size, engine::Vec2 offset = engine::Vec2(0.0f),
                      engine::Vec4 color = art::palette::kText, bool bold = false);

/// A wide button with a text, rounded; `accent` makes it the screen's main one.
engine::UiButton& text_button(engine::Object& parent, const Skin& skin, std::string_view name, std::string_view text,
                              engine::Vec2 anchor, engine::Vec2 size, engine::Vec2 offset, bool accent,
                              std::function<void()> on_click);

/// A round button with an icon.
engine::UiButton& icon_button(engine::Object& parent, const Skin& skin, std::string_view name,
                              const engine::TextureRef& icon, engine::Vec2 anchor, float diameter, engine::Vec2 offset,
                              engine::Vec4 color = art::palette::kButton);

/// An image showing `texture` (tinted) at `anchor`.
engine::UiImage& picture(engine::Object& parent, std::string_view name, const engine::TextureRef& texture,
                         engine::Vec2 anchor, engine::Vec2 size, engine::Vec2 offset = engine::Vec2(0.0f),
                         engine::Vec4 color = engine::Vec4(1.0f));

/// A loading spinner at `anchor` that turns in real time (so it turns on
/// while the game is paused for an ad), tinted `color`.
engine::UiImage& spinner(engine::Object& parent, std::string_view name, engine::Vec2 anchor, engine::Vec2 size,
                         engine::Vec2 offset, engine::Vec4 color);

}  // namespace content::ui
