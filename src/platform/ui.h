// The user interface: a retained tree of scene objects under a canvas.
//
// Every UI object carries a UiRect (its rectangle, laid out against its
// parent's) and any of: UiImage, UiText, UiButton, UiCanvasGroup,
// UiPointerRelay. Showing and hiding is the object's active flag. The tree is
// drawn over the 3D scene in child order (later children on top) and
// hit-tested in reverse, so the top-most element under a pointer gets it.
//
// Units: canvas units. The canvas has a reference resolution (1280x720 by
// default) and is scaled to the window so that a 1280x720 window shows it at
// 1:1; other sizes scale it by the geometric mean of the width and height
// ratios. Coordinates run from the canvas's top-left corner, x right, y down;
// anchors and pivots are fractions of the parent's (or own) rectangle in the
// same orientation: (0, 0) top left, (1, 1) bottom right.
//
// Pointers: mouse and touch, several at once. A button goes down when a
// pointer goes down on it, up when that pointer goes up (wherever it is), and
// clicks when it goes up over the same button. Callbacks run at frame step 1.
#pragma once

#include "platform/math.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/world.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Font;

/// A list of parameterless callbacks, called in the order added.
class Signal {
 public:
  using Callback = std::function<void()>;
  void add(Callback callback) { callbacks_.push_back(std::move(callback)); }
  void clear() { callbacks_.clear(); }
  std::size_t size() const { return callbacks_.size(); }
  /// Calls every callback; callbacks added meanwhile wait for the next call.
  void invoke() const;

 private:
  std::vector<Callback> callbacks_;
};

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
/// from the point the anchors name in the parent.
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
  /// Sets the width and height, keeping the anchors (SetSizeWithCurrentAnchors).
  void set_size(Vec2 size);
  void set_width(float w);
  void set_height(float h);

  /// The laid-out rectangle in canvas units (as of the last layout, which
  /// runs every frame and on demand).
  UiBox box() const;
  /// Width and height as laid out.
  Vec2 size() const { return box().size(); }
};

/// The root of a UI tree; the canvas's own rectangle is the whole screen.
class UiCanvas : public Component {
 public:
  Vec2 reference_resolution{1280.0f, 720.0f};
  int sort_order = 0;  ///< higher canvases draw on top (the ad layer)

  /// Canvas units per window pixel is 1 / scale().
  float scale() const;
  /// The canvas's size in canvas units.
  Vec2 size() const;

  void on_enable() override;
  void on_disable() override;
};

/// A coloured or textured rectangle.
class UiImage : public Component {
 public:
  Vec4 color{1.0f};
  TextureRef texture;         ///< null: plain colour
  bool raycast_target = true; ///< catches pointers (blocks what is behind it)
  /// Draw the texture with 9-slice borders of this many texture pixels (0: stretched).
  float slice_border = 0.0f;

  /// The fade multiplier on the colour's opacity (1 unless faded).
  float render_alpha() const { return render_alpha_; }
  /// Sets the fade multiplier at once (and stops a running fade).
  void set_render_alpha(float a);
  /// Fades the multiplier from its current value to `target` over
  /// `duration` seconds (game time unless ignore_time_scale); 0 is at once.
  void cross_fade_alpha(float target, float duration, bool ignore_time_scale = false);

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

enum class TextAlign { upper_left, upper_center, upper_right, middle_left, middle_center, middle_right,
                       lower_left, lower_center, lower_right };

/// A text label in DejaVu Sans.
class UiText : public Component {
 public:
  std::string text;
  float font_size = 28.0f;  ///< canvas units (the glyphs' em height)
  Vec4 color{1.0f};
  TextAlign align = TextAlign::middle_center;
  bool bold = false;
  bool wrap = false;      ///< break lines at the rectangle's width
  bool overflow = true;   ///< lines that do not fit run past the box (else they are cut)
  float line_spacing = 1.0f;
  Vec4 shadow{0.0f, 0.0f, 0.0f, 0.0f};  ///< a drop-shadow colour (alpha 0: none)

  /// Height the text needs at the rectangle's current width (with wrap) or
  /// on one line each (without).
  float preferred_height() const;
  /// Width of the longest line without wrapping.
  float preferred_width() const;
};

/// A pressable button. Events: press (a pointer went down on it), release
/// (that pointer went up), click (it went up over the button). Its target
/// image is tinted by state: normal, pressed, disabled.
class UiButton : public Component {
 public:
  Signal on_press;
  Signal on_release;
  Signal on_click;

  bool interactable() const { return interactable_; }
  void set_interactable(bool on);
  bool pressed() const { return pressers_ > 0; }

  Ref<UiImage> target;  ///< tinted by state; defaults to the image on the object
  Vec4 normal_tint{1.0f};
  Vec4 pressed_tint{0.75f, 0.75f, 0.75f, 1.0f};
  Vec4 disabled_tint{0.55f, 0.55f, 0.55f, 0.6f};

  /// Presses and releases the button as a pointer would (scripts, tests).
  /// Ignored unless the button is shown and interactable.
  void simulate_click();

  // Called by the UI's pointer handling.
  void pointer_down();
  void pointer_up(bool over);

  void on_disable() override;

 private:
  bool interactable_ = true;
  int pressers_ = 0;
};

/// Opacity and interaction of a whole subtree.
class UiCanvasGroup : public Component {
 public:
  float alpha = 1.0f;          ///< multiplies the opacity of everything below
  bool interactable = true;    ///< buttons below take pointers
  bool blocks_raycasts = true; ///< anything below catches pointers at all
};

enum class PointerEvent { click, down, up };

/// Calls its entries when a pointer event reaches its object (the relay of
/// a tap-to-close panel). Needs a raycast target (an image) on the object.
class UiPointerRelay : public Component {
 public:
  struct Entry {
    PointerEvent event;
    Signal::Callback callback;
  };
  std::vector<Entry> entries;
  void add(PointerEvent event, Signal::Callback callback) { entries.push_back(Entry{event, std::move(callback)}); }
  void dispatch(PointerEvent event);
};

/// The UI facility: layout, pointer handling, drawing into the overlay.
class Ui : public System {
 public:
  explicit Ui(World& world);
  ~Ui() override;

  void frame_begin() override;  ///< pointers: press, release, click
  void frame_late() override;   ///< layout, then the overlay

  /// Lays out every canvas now (the UI does so every frame; call this after
  /// changing sizes when a value is needed at once).
  void layout();
  /// The top-most element under a window point that takes pointers, if any.
  Object* hit_test(Vec2 window_pixels) const;
  /// Window pixels of a canvas point, and back.
  Vec2 to_window(const UiCanvas& canvas, Vec2 canvas_point) const;
  Vec2 to_canvas(const UiCanvas& canvas, Vec2 window_pixels) const;
  /// Size of the window in pixels (1280x720 headless).
  Vec2 window_size() const;

  Font& font(bool bold = false);

  // Called by canvases.
  void add(UiCanvas& c);
  void remove(UiCanvas& c);

 private:
  struct Data;
  std::unique_ptr<Data> data_;
  World& world_;
};

}  // namespace engine
