/*
 * Builds a modal alert panel out of UI objects and hands its parts to an AlertMessage component,
 * which the demo below then drives. The message box is the reference for the whole layout: the
 * title row hangs above its top edge, the button row below its bottom edge, and a frame component
 * recomputes the white surround in each late update from which of those rows are active. Rounded
 * shapes share one generated texture and differ only in tint. The demo scene places the panel on a
 * canvas and runs a looping sequence that opens one form, polls until the panel is hidden, pauses,
 * and moves on to the next.
 */
#include "content/alert_panel.h"

#include "platform/log.h"
#include "platform/render.h"
#include "platform/ui.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace content {
namespace {

using engine::Object;
using engine::UiImage;
using engine::UiRect;
using engine::UiText;
using engine::Vec2;
using engine::Vec4;

// The panel's look.
constexpr Vec4 kBackdrop{0.02f, 0.03f, 0.06f, 0.6f};
constexpr Vec4 kFrame{0.97f, 0.97f, 0.98f, 1.0f};
constexpr Vec4 kTitleBar{0.12f, 0.42f, 0.82f, 1.0f};
constexpr Vec4 kMessage{0.14f, 0.16f, 0.2f, 1.0f};
constexpr Vec4 kYes{0.18f, 0.62f, 0.34f, 1.0f};
constexpr Vec4 kNo{0.78f, 0.27f, 0.25f, 1.0f};
constexpr Vec4 kOk{0.12f, 0.42f, 0.82f, 1.0f};
constexpr Vec4 kLabel{1.0f, 1.0f, 1.0f, 1.0f};

constexpr float kPad = 28.0f;  // frame beyond the message on every side
constexpr float kGap = 16.0f;  // between the message and the title or buttons
constexpr float kTitleHeight = 60.0f;
constexpr float kButtonHeight = 64.0f;
constexpr float kButtonWidth = 200.0f;
constexpr int kCorner = 16;  // corner radius, texture pixels = canvas units

// A white rounded rectangle with soft edges, drawn as a 9-slice so its
// corners keep their radius at any size.
engine::TextureRef rounded_texture() {
  // Built on the first call and shared by every rounded image afterwards. The side is three
  // corners long (48 pixels), so a 16-pixel slice border leaves a 16-pixel middle band to stretch.
  static const engine::TextureRef texture = [] {
    const int size = 3 * kCorner;
    auto t = std::make_shared<engine::Texture>("alert rounded box", size, size);
    // Without repeat, filtering at one edge does not pick up pixels from the opposite edge.
    t->repeat = false;
    const float r = static_cast<float>(kCorner);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        // Clamping the pixel centre to 16..32 gives the nearest point of the inner square, so the
        // distance d to it is straight across along the sides and radial in the corners.
        const float cx = std::clamp(static_cast<float>(x) + 0.5f, r, static_cast<float>(size) - r);
        const float cy = std::clamp(static_cast<float>(y) + 0.5f, r, static_cast<float>(size) - r);
        const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
        // Alpha falls from 1 to 0 over one pixel around the radius. The middle of a side has d =
        // 15.5 and stays opaque, while the corner pixel (0, 0) has d of about 21.9 and is clear.
        // The colour stays white so that the image's tint decides what is seen.
        t->set_pixel(x, y, Vec4(1.0f, 1.0f, 1.0f, std::clamp(r - d + 0.5f, 0.0f, 1.0f)));
      }
    }
    return t;
  }();
  return texture;
}

UiImage& rounded(Object& o, Vec4 color) {
  auto& image = o.add_component<UiImage>();
  image.color = color;
  image.texture = rounded_texture();
  // Must match the radius drawn into the texture: a smaller border would stretch part of the
  // curve.
  image.slice_border = static_cast<float>(kCorner);
  return image;
}

UiText& label(Object& o, const char* text, float size, Vec4 color, bool bold) {
  auto& t = o.add_component<UiText>();
  t.text = text;
  t.font_size = size;
  t.color = color;
  t.bold = bold;
  return t;
}

// The coloured image sits on the button's own object and the caption on a child stretched over it,
// so hiding that object hides both. `x` is the offset of the button's centre from the middle of
// the row.
engine::UiButton& answer_button(engine::Scene& scene, Object& row, const char* name, const char* text, Vec4 color,
                                float x) {
  Object& o = scene.create(name, &row);
  o.add_component<UiRect>().place({0.5f, 0.5f}, {kButtonWidth, kButtonHeight}, {x, 0.0f});
  rounded(o, color);
  auto& button = o.add_component<engine::UiButton>();
  Object& text_object = scene.create("Text", &o);
  text_object.add_component<UiRect>().stretch();
  label(text_object, text, 26.0f, kLabel, true);
  return button;
}

// Keeps the frame around the message, the title row and the button row,
// shrinking it where the title or the buttons are hidden.
class AlertFrameFit : public engine::Component {
 public:
  engine::Ref<UiRect> frame;
  engine::ObjectRef title_row;
  engine::ObjectRef buttons[3];

  // Runs late so that title or button changes made during the frame's updates are already in
  // place. It reads each object's own active flag, and one active button is enough to reserve the
  // whole button row.
  void late_update() override {
    if (!frame) return;
    const bool titled = title_row && title_row->active_self();
    const bool answered = std::any_of(std::begin(buttons), std::end(buttons),
                                      [](const engine::ObjectRef& b) { return b && b->active_self(); });
    // With title and buttons, top is 28 + 60 + 16 = 104 and bottom is 28 + 64 + 16 = 108. With
    // neither, both are 28.
    const float top = kPad + (titled ? kTitleHeight + kGap : 0.0f);
    const float bottom = kPad + (answered ? kButtonHeight + kGap : 0.0f);
    frame->stretch();
    frame->size_delta = {2.0f * kPad, top + bottom};
    // Canvas y grows downwards, so a larger bottom margin moves the frame down by half the
    // difference: 2 units with both rows, 40 with buttons only, 0 with neither.
    frame->anchored_position = {0.0f, (bottom - top) * 0.5f};
  }
};

// Shows the four forms in turn, each once the one before has been closed.
class AlertDemo : public engine::Component {
 public:
  void start() override { start_sequence("Run", Run()); }

 private:
  // Also false when the AlertMessage itself is gone, so a loop waiting on it ends instead of
  // spinning forever.
  bool panel_shown() const {
    const AlertMessage* alert = AlertMessage::Instance.get();
    return alert && alert->alertPanel && alert->alertPanel->active_self();
  }

  // Each wait may outlast the panel, so the instance is looked up again before every form and the
  // sequence ends if there is none. Keeping a pointer across a co_await would lose that check.
  engine::Sequence Run() {
    for (;;) {
      if (!AlertMessage::Instance) co_return;
      log().info("alert demo: plain alert");
      AlertMessage::Instance->ShowAlert("Alert", "A plain alert. Tap anywhere on the panel to close it.");
      while (panel_shown()) co_await engine::next_frame();
      co_await engine::wait_real_seconds(0.5);

      if (!AlertMessage::Instance) co_return;
      log().info("alert demo: OK alert");
      AlertMessage::Instance->ShowAlert_Ok("Progress saved",
                                           "Your best time is saved. Only the OK button closes this alert.");
      while (panel_shown()) co_await engine::next_frame();
      co_await engine::wait_real_seconds(0.5);

      if (!AlertMessage::Instance) co_return;
      log().info("alert demo: Yes/No question");
      // The answers arrive later through AlertMessage, so the callbacks hold a Ref and test it
      // before logging instead of capturing a bare `this`.
      const engine::Ref<AlertDemo> self(this);
      AlertMessage::Instance->ShowAlert_YesNo(
          "Skip level?", "Skip this level and go straight to the next one?",
          [self] {
        if (self) self->log().info("alert demo: answered Yes");
          },
          [self] {
        if (self) self->log().info("alert demo: answered No");
      });
      while (panel_shown()) co_await engine::next_frame();
      co_await engine::wait_real_seconds(0.5);

      if (!AlertMessage::Instance) co_return;
      log().info("alert demo: self-hiding alert");
      // Passing nullopt instead of a title asks for the untitled form, and the 3.0f matches the
      // seconds promised in the message text.
      AlertMessage::Instance->ShowAlert_AutoHide(std::nullopt,
                                                 "No title here, and this alert hides itself in 3 seconds.", 3.0f);
      while (panel_shown()) co_await engine::next_frame();
      co_await engine::wait_real_seconds(0.5);
    }
  }
};

}  // namespace

AlertMessage& build_alert_panel(Object& canvas) {
  engine::Scene& scene = canvas.scene();
  // The batch lasts until the function returns, so the wiring and the final hiding of the panel
  // both happen inside it.
  engine::Scene::Batch batch(scene);
  auto* canvas_rect = canvas.get_component<UiRect>();
  if (!canvas_rect) canvas_rect = &canvas.add_component<UiRect>();

  Object& holder = scene.create("AlertMessage", &canvas);
  holder.add_component<UiRect>().stretch();
  auto& alert = holder.add_component<AlertMessage>();

  // Dims and blocks everything behind while an alert is up.
  Object& panel = scene.create("alertPanel", &holder);
  panel.add_component<UiRect>().stretch();
  panel.add_component<UiImage>().color = kBackdrop;

  Object& box = scene.create("dialogueBoxRect", &panel);
  auto& box_rect = box.add_component<UiRect>();
  // Title, message and buttons are all anchored to this box, so they follow if its size changes;
  // 800 by 120 is only the starting size.
  box_rect.place({0.5f, 0.5f}, {800.0f, 120.0f});

  // Created before its siblings, so the title, message and buttons draw on top of it.
  Object& frame = scene.create("Frame", &box);
  auto& frame_rect = frame.add_component<UiRect>();
  rounded(frame, kFrame);

  Object& title_row = scene.create("titleBoxRect", &box);
  auto& title_rect = title_row.add_component<UiRect>();
  // Anchored along the box's top edge with the pivot at the row's own bottom, so the row spans
  // from 16 to 76 units above the box.
  title_rect.anchor_min = {0.0f, 0.0f};
  title_rect.anchor_max = {1.0f, 0.0f};
  title_rect.pivot = {0.5f, 1.0f};
  title_rect.anchored_position = {0.0f, -kGap};
  title_rect.size_delta = {0.0f, kTitleHeight};
  rounded(title_row, kTitleBar);
  Object& title = scene.create("titleText", &title_row);
  title.add_component<UiRect>().stretch(8.0f);
  auto& title_text = label(title, "", 30.0f, kLabel, true);
  title_text.shadow = {0.0f, 0.0f, 0.0f, 0.25f};

  Object& message = scene.create("messageText", &box);
  message.add_component<UiRect>().stretch();
  auto& message_text = label(message, "", 26.0f, kMessage, false);
  message_text.wrap = true;

  Object& row = scene.create("Buttons", &box);
  auto& row_rect = row.add_component<UiRect>();
  // The mirror image of the title row: anchored to the box's bottom edge with the pivot at the
  // row's top, spanning 16 to 80 units below it.
  row_rect.anchor_min = {0.0f, 1.0f};
  row_rect.anchor_max = {1.0f, 1.0f};
  row_rect.pivot = {0.5f, 0.0f};
  row_rect.anchored_position = {0.0f, kGap};
  row_rect.size_delta = {0.0f, kButtonHeight};
  // Yes and No are centred at -112 and +112, which leaves 24 units between them. OK sits at 0 and
  // overlaps both, so it cannot be shown together with the pair.
  auto& yes = answer_button(scene, row, "yesButton", "Yes", kYes, -(kButtonWidth / 2 + 12.0f));
  auto& no = answer_button(scene, row, "noButton", "No", kNo, kButtonWidth / 2 + 12.0f);
  auto& ok = answer_button(scene, row, "okayButton", "OK", kOk, 0.0f);

  auto& fit = frame.add_component<AlertFrameFit>();
  fit.frame = &frame_rect;
  fit.title_row = &title_row;
  fit.buttons[0] = &yes.object();
  fit.buttons[1] = &no.object();
  fit.buttons[2] = &ok.object();
  // Sizes the frame once by hand, so it already has a valid layout before its first late update.
  // All rows are still active here, so this is the full-height form.
  fit.late_update();

  alert.alertPanel = &panel;
  alert.titleBoxRect = &title_rect;
  alert.titleText = &title_text;
  alert.dialogueBoxRect = &box_rect;
  alert.messageText = &message_text;
  alert.yesButton = &yes;
  alert.noButton = &no;
  alert.okayButton = &ok;
  alert.canvasRect = canvas_rect;
  // Only the panel is hidden. The holder carrying the AlertMessage stays active, so the component
  // can still be reached to show an alert.
  panel.set_active(false);
  return alert;
}

// The panel is built after the background, heading and hint so that it covers them. The demo
// component lives on a root object outside the canvas, so hiding the panel does not stop its
// sequence.
engine::SceneDefinition alert_demo_scene() {
  return engine::SceneDefinition{"AlertDemo",
                                 [](engine::Scene& scene) {
    Object& camera = scene.create("Main Camera");
    camera.add_component<engine::Camera>().clear_color = {0.1f, 0.12f, 0.16f, 1.0f};

    Object& canvas = scene.create("Canvas");
    canvas.add_component<engine::UiCanvas>();
    canvas.add_component<UiRect>();

    Object& background = scene.create("Background", &canvas);
    background.add_component<UiRect>().stretch();
    background.add_component<UiImage>().color = {0.16f, 0.2f, 0.28f, 1.0f};

    Object& heading = scene.create("Heading", &canvas);
    heading.add_component<UiRect>().place({0.5f, 0.0f}, {1000.0f, 80.0f}, {0.0f, 40.0f});
    label(heading, "Alert panel", 44.0f, kLabel, true).shadow = {0.0f, 0.0f, 0.0f, 0.4f};

    Object& hint = scene.create("Hint", &canvas);
    hint.add_component<UiRect>().place({0.5f, 1.0f}, {1000.0f, 60.0f}, {0.0f, -30.0f});
    label(hint, "Plain, OK, Yes/No and self-hiding alerts, one after another", 24.0f, {0.8f, 0.84f, 0.9f, 1.0f}, false);

    build_alert_panel(canvas);
    scene.create("AlertDemo").add_component<AlertDemo>();
                                 }};
}

}  // namespace content
