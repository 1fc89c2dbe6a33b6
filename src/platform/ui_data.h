// The UI system's own state (Ui::Data), shared by the UI's sources: this
// frame's layout, the pointers that are down, the focus of the keys and the
// gamepad, the fonts. ui_layout.cpp lays out, hit-tests, hands pointers to
// buttons and moves the focus; ui_draw.cpp draws the layout into the
// renderer's overlay. Nothing outside the UI includes this header.
#pragma once

#include "platform/ui.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {
namespace ui_detail {

// Size of the world's window in pixels; 1280x720 without one.
Vec2 window_pixels(World& world);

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

}  // namespace ui_detail

struct Ui::Data {
  using CanvasFrame = ui_detail::CanvasFrame;
  using Element = ui_detail::Element;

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

  std::vector<FocusTarget> focus_targets();

  // The focused button among `targets`. Until the player moves it, it is
  // the screen's first button, also while a screen's buttons are still
  // coming up; when its screen goes, the next screen's first one.
  const FocusTarget* follow_focus(const std::vector<FocusTarget>& targets);

  // Where the focus starts on a screen: its preferred button, else the
  // first in reading order (rows top to bottom, then left to right).
  static UiButton* first_focus(const std::vector<FocusTarget>& targets);

  // The next button from `from` in `direction`: the one ahead whose centre
  // is nearest, counting a step aside twice as far as one straight on.
  static UiButton* neighbour(const std::vector<FocusTarget>& targets, const FocusTarget& from, Vec2 direction);

  // Lays out `o` and its subtree inside `parent`: adds their elements and
  // the tints of their buttons, in drawing order.
  void walk(Object& o, const UiBox& parent, float alpha, bool interactable, bool blocks, std::uint32_t canvas,
            bool root);

  // This frame's layout of every shown canvas, afresh.
  void layout();

  // The top-most element that takes pointers at a window point.
  Object* hit(Vec2 window_point);
};

}  // namespace engine
