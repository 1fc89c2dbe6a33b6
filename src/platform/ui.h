// The user interface: a retained tree of scene objects under a canvas.
//
// Every UI object carries a UiRect (its rectangle, laid out against its
// parent's) and any of: UiImage, UiText, UiButton, UiCanvasGroup,
// UiPointerRelay. Showing and hiding is the object's active flag: hidden
// objects are neither drawn nor hit. The tree is drawn over the 3D scene in
// child order (later children on top; canvases by sort_order) and hit-tested
// in reverse, so the top-most element under a pointer gets it and whatever
// is behind it gets nothing.
//
// Units: canvas units. The canvas has a reference resolution (1280x720 by
// default) and is scaled to the window so that a 1280x720 window shows it at
// 1:1; other sizes scale it by the geometric mean of the width and height
// ratios. Coordinates run from the canvas's top-left corner, x right, y down;
// anchors and pivots are fractions of the parent's (or own) rectangle in the
// same orientation: (0, 0) top left, (1, 1) bottom right.
//
// Pointers: mouse and touch, several at once. A pointer that goes down on an
// element is taken by the nearest object at or above the element that has a
// button or a pointer relay (a button's label passes its taps to the
// button). A button goes down when a pointer goes down on it, up when that
// pointer goes up (wherever it is), and clicks when it goes up over the same
// button. Callbacks run at frame step 1.
//
// Layout runs every frame in frame_late, then the UI fills the renderer's
// overlay; rectangles answer box() from their current values at any time.
#pragma once

#include "platform/math.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/signal.h"
#include "platform/text.h"
#include "platform/world.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class ScriptRunner;

/// An axis-aligned rectangle in canvas units (top-left origin, y down).
struct UiBox {
  Vec2 min{0.0f};
  Vec2 max{0.0f};
  Vec2 size() const { return max - min; }
  Vec2 centre() const { return (min + max) * 0.5f; }
  bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

/// The rectangle of a UI object. Its size is (anchor_max - anchor_min) times
/// the parent's size plus size_delta; its pivot sits at anchored_position
/// from the point the anchors name in the parent. An object without a UiRect
/// passes its parent's rectangle on to its children; a canvas's rectangle is
/// always the whole canvas.
class UiRect : public Component {
 public:
  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchored_position{0.0f};
  Vec2 size_delta{100.0f, 100.0f};

  /// Anchors and pivot at one point of the parent, e.g. {0, 0} top left,
  /// {0.5, 1} bottom centre; the rectangle is `size` and sits `offset` from it.
  void place(Vec2 anchor, Vec2 size, Vec2 offset = Vec2(0.0f), std::optional<Vec2> pivot_at = std::nullopt);
  /// Fills the parent, inset by `inset` on every side.
  void stretch(float inset = 0.0f);
  /// Sets the width and height, keeping the anchors and the pivot's place
  /// (SetSizeWithCurrentAnchors): the parent's current size decides size_delta.
  void set_size(Vec2 size);
  void set_width(float w);
  void set_height(float h);

  /// The rectangle in canvas units, from the current values of this object
  /// and its parents (a change is seen at once, before the next layout).
  UiBox box() const;
  /// Width and height of box().
  Vec2 size() const { return box().size(); }

  /// This rectangle placed inside a parent rectangle.
  UiBox place_in(const UiBox& parent) const;

 private:
  Vec2 parent_size() const;
};

/// The root of a UI tree; the canvas's own rectangle is the whole screen.
/// A canvas below another canvas is a tree of its own, drawn by sort_order.
class UiCanvas : public Component {
 public:
  Vec2 reference_resolution{1280.0f, 720.0f};
  int sort_order = 0;  ///< higher canvases draw on top (the ad layer)

  /// Window pixels per canvas unit; canvas units per window pixel is 1 / scale().
  float scale() const;
  /// The canvas's size in canvas units (the window's size divided by scale()).
  Vec2 size() const;

  void on_enable() override;
  void on_disable() override;
};

/// A coloured or textured rectangle.
class UiImage : public Component {
 public:
  Vec4 color{1.0f};
  TextureRef texture;          ///< null: plain colour
  bool raycast_target = true;  ///< catches pointers (blocks what is behind it), even when transparent
  /// Draw the texture with 9-slice borders of this many texture pixels (0:
  /// stretched). A border pixel covers one canvas unit.
  float slice_border = 0.0f;

  /// The fade multiplier on the colour's opacity (1 unless faded).
  float render_alpha() const { return render_alpha_; }
  /// Sets the fade multiplier at once (and stops a running fade).
  void set_render_alpha(float a);
  /// Fades the multiplier from its current value to `target` over
  /// `duration` seconds (game time unless ignore_time_scale); 0 is at once.
  /// The fade advances while the object is shown.
  void cross_fade_alpha(float target, float duration, bool ignore_time_scale = false);
  /// True while a fade is under way.
  bool fading() const { return fade_running_; }

  void update() override;

 private:
  float render_alpha_ = 1.0f;
  float fade_from_ = 1.0f;
  float fade_to_ = 1.0f;
  float fade_duration_ = 0.0f;
  float fade_elapsed_ = 0.0f;
  bool fade_running_ = false;
  bool fade_real_time_ = false;
};

enum class TextAlign {
  upper_left,
  upper_center,
  upper_right,
  middle_left,
  middle_center,
  middle_right,
  lower_left,
  lower_center,
  lower_right
};

/// A text label in DejaVu Sans (or DejaVu Sans Bold).
class UiText : public Component {
 public:
  std::string text;         ///< UTF-8; '\n' starts a new line
  float font_size = 28.0f;  ///< canvas units (the glyphs' em height)
  Vec4 color{1.0f};
  TextAlign align = TextAlign::middle_center;
  bool bold = false;
  bool wrap = false;                    ///< break lines at the rectangle's width
  bool overflow = true;                 ///< lines that do not fit run past the box (else they are cut)
  float line_spacing = 1.0f;            ///< distance between baselines, in line heights
  Vec4 shadow{0.0f, 0.0f, 0.0f, 0.0f};  ///< a drop-shadow colour (alpha 0: none)
  Vec2 shadow_offset{2.0f, 2.0f};       ///< canvas units, right and down
  bool raycast_target = false;          ///< labels let pointers through by default

  /// Height the text needs at the rectangle's current width (with wrap) or
  /// on one line each (without); 0 for empty text.
  float preferred_height() const;
  /// Width of the longest line without wrapping.
  float preferred_width() const;
  /// The lines as drawn at the rectangle's current width.
  const std::vector<TextLine>& lines() const;

  /// The lines at a given width in canvas units (the layout's own call).
  const std::vector<TextLine>& lines_at(float width) const;
  /// Height of `count` lines in canvas units.
  float height_of_lines(std::size_t count) const;

  /// One glyph as drawn: window pixels relative to the box's top-left
  /// corner (rounded to a whole pixel), and where it is in the font's atlas.
  struct Glyph {
    Vec2 min;
    Vec2 max;
    Vec2 uv_min;
    Vec2 uv_max;
  };
  /// Engine side: the glyphs of this label drawn at `scale` window pixels
  /// per canvas unit in a box of `box_size` canvas units, with `font`.
  /// Kept until the text, its settings, the size or the atlas change.
  const std::vector<Glyph>& glyphs(Font& font, float scale, Vec2 box_size) const;

 private:
  Font* font() const;

  struct Cache {
    std::uint64_t font = 0;  // Font::id() of the font measured with
    std::string text;
    float font_size = 0.0f;
    float width = -1.0f;
    bool wrap = false;
    bool valid = false;
    std::uint64_t version = 0;  // moves on whenever the lines are made again
    std::vector<TextLine> lines;
  };
  mutable Cache cache_;

  struct Run {
    std::uint64_t lines = 0;  // Cache::version drawn from
    std::uint64_t font = 0;
    std::uint64_t epoch = 0;
    float scale = 0.0f;
    Vec2 box{0.0f};
    TextAlign align = TextAlign::middle_center;
    bool overflow = true;
    float line_spacing = 0.0f;
    bool valid = false;
    std::vector<Glyph> glyphs;
  };
  mutable Run run_;
};

/// A pressable button. Events: press (a pointer went down on it), release
/// (that pointer went up), click (it went up over the button). Its target
/// image is tinted by state: normal, pressed, disabled; while it cannot be
/// used, what lies under it (its label, its icon) is drawn fainter too.
class UiButton : public Component {
 public:
  Signal<> on_press;
  Signal<> on_release;
  Signal<> on_click;

  /// The button's own switch.
  bool interactable() const { return interactable_; }
  void set_interactable(bool on);
  /// Its own switch and every canvas group above it allow interaction.
  bool interactable_in_hierarchy() const;
  /// Held down by at least one pointer.
  bool pressed() const { return pressers_ > 0; }

  Ref<UiImage> target;  ///< tinted by state; defaults to the image on the object
  Vec4 normal_tint{1.0f};
  Vec4 pressed_tint{0.75f, 0.75f, 0.75f, 1.0f};
  Vec4 disabled_tint{0.55f, 0.55f, 0.55f, 0.6f};
  float disabled_content_alpha = 0.5f;  ///< opacity factor of the children while disabled
  /// Reachable with the arrow keys and a gamepad's d-pad or stick, and
  /// clicked with Enter or the gamepad's A (menus). Controls that are held
  /// during a ride turn it off, so the ride's keys never move a focus.
  bool navigable = true;
  /// Where the keys and the gamepad start on its screen; otherwise the
  /// first button in reading order.
  bool preferred_focus = false;
  /// The way back from its screen: Escape (a phone's back button) and the
  /// gamepad's B press it while it is shown and on top.
  bool cancel = false;

  /// Presses and releases the button as a pointer would (scripts, tests),
  /// without hit-testing. Ignored unless the button is shown and interactable.
  void simulate_click();

  // Called by the UI's pointer handling.
  /// A pointer went down on the button; false (and no event) unless it is
  /// shown and interactable.
  bool pointer_down();
  /// A pointer that pressed it went up, `over` the button or not.
  void pointer_up(bool over);

  /// Hiding the button forgets its pointers without a release.
  void on_disable() override;

 private:
  bool interactable_ = true;
  int pressers_ = 0;
};

/// Opacity and interaction of a whole subtree.
class UiCanvasGroup : public Component {
 public:
  float alpha = 1.0f;           ///< multiplies the opacity of everything below
  bool interactable = true;     ///< buttons below take pointers
  bool blocks_raycasts = true;  ///< anything below catches pointers at all
};

enum class PointerEvent { click, down, up };

/// Calls its entries when a pointer event reaches its object (the relay of
/// a tap-to-close panel). Needs a raycast target (an image) on the object or
/// below it; a click is a pointer that went down and up over the object.
class UiPointerRelay : public Component {
 public:
  struct Entry {
    PointerEvent event;
    Signal<>::Callback callback;
  };
  std::vector<Entry> entries;
  void add(PointerEvent event, Signal<>::Callback callback) { entries.push_back(Entry{event, std::move(callback)}); }
  /// Calls the entries for `event`; entries changed meanwhile count from the
  /// next event.
  void dispatch(PointerEvent event);
};

/// The UI facility: layout, pointer handling, drawing into the overlay.
/// Installed once per world, headless too (install_headless_backends).
class Ui : public System {
 public:
  /// Found through the world's registry (World::install_service<Ui>).
  using ServiceInterface = Ui;
  explicit Ui(World& world);
  ~Ui() override;

  void frame_begin() override;  ///< pointers: press, release, click; then keys and the gamepad
  void frame_late() override;   ///< layout, then the overlay (with the focus ring)
  void frame_end() override;    ///< forgets this frame's layout

  /// Lays out every canvas now (the UI does so every frame; call this when
  /// hit_test must see a change at once).
  void layout();
  /// The top-most element under a window point that takes pointers, if any.
  /// The pointer is good until the end of the frame.
  Object* hit_test(Vec2 window_pixels) const;
  /// The object that a pointer going down on `hit` reaches: the nearest one
  /// at or above it with a live button or pointer relay, else nullptr.
  static Object* pointer_handler(Object* hit);
  /// Window pixels of a canvas point, and back.
  Vec2 to_window(const UiCanvas& canvas, Vec2 canvas_point) const;
  Vec2 to_canvas(const UiCanvas& canvas, Vec2 window_pixels) const;
  /// Size of the window in pixels (1280x720 headless).
  Vec2 window_size() const;
  /// Window pixels per canvas unit for a reference resolution, in this window.
  float scale_for(Vec2 reference_resolution) const;

  /// The regular or bold font, read on first use.
  Font& font(bool bold = false);
  /// Uses other font files from now on (tests; a missing file draws nothing).
  void set_font_files(std::filesystem::path regular, std::filesystem::path bold);

  /// Quads the UI put into the overlay last frame.
  std::size_t quads_drawn() const;

  /// The button that Enter or the gamepad's A would click, while the focus
  /// is shown: from the first arrow, d-pad or stick move (or Enter, A) until
  /// a pointer goes down. Null otherwise. It follows to the next screen's
  /// first button when its own screen goes.
  UiButton* focused() const;
  Vec4 focus_color{1.0f, 0.84f, 0.30f, 1.0f};  ///< the ring around the focused button

  // Called by canvases.
  void add(UiCanvas& c);
  void remove(UiCanvas& c);

 private:
  void navigate();

  struct Data;
  std::unique_ptr<Data> data_;
  World& world_;
};

/// Window pixels per canvas unit for a window and a reference resolution:
/// the geometric mean of the two ratios.
float canvas_scale(Vec2 window, Vec2 reference_resolution);

/// Adds the UI's script commands to `runner`: click PATH, touch down|up
/// PATH, expect text PATH "TEXT", expect match PATH "REGEX", and the label
/// texts and button states in dump.
void add_ui_script_commands(ScriptRunner& runner);

}  // namespace engine
