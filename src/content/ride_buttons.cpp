#include "content/ride_buttons.h"

#include "platform/time.h"
#include "ride/control_input.h"
#include "ride/motorcycle_controller.h"

#include <algorithm>

namespace content {
namespace {

using engine::Vec2;
using engine::Vec4;

enum class Control { back, forward, brake, accelerate, jump };

// How long a jump, which is one push, shows its button pressed.
constexpr float kJumpShown = 0.25f;

// The faces every ride button swaps between, made once.
struct Faces {
  engine::TextureRef rest = art::ride_disc({0.05f, 0.07f, 0.11f, 0.30f}, {1.0f, 1.0f, 1.0f, 0.50f});
  engine::TextureRef throttle = art::ride_disc({0.98f, 0.52f, 0.10f, 0.42f}, {1.0f, 0.86f, 0.62f, 0.80f});
  engine::TextureRef held = art::ride_disc({0.98f, 0.62f, 0.18f, 0.82f}, {1.0f, 1.0f, 1.0f, 0.95f});
};
const Faces& faces() {
  static const Faces f;
  return f;
}

// Shows a ride button pressed while its control is held, whoever holds it.
class RideButtonLook : public engine::Component {
 public:
  Control control = Control::accelerate;
  engine::Ref<engine::UiButton> button;
  engine::Ref<engine::UiImage> face;
  engine::Ref<engine::UiImage> glyph;

  void late_update() override {
    input_.read(input());
    const Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get();
    bool held = button && button->pressed();
    switch (control) {
      case Control::back: held = held || input_.back.held || (bike && bike->left); break;
      case Control::forward: held = held || input_.forward.held || (bike && bike->right); break;
      case Control::brake: held = held || input_.brake.held || (bike && bike->brake); break;
      case Control::accelerate: held = held || input_.accelerate.held || (bike && bike->accelerate); break;
      case Control::jump:
        // A jump is one push: its button shows it for a moment.
        if (held || input_.jump || (bike && bike->jump)) jump_left_ = kJumpShown;
        jump_left_ = std::max(0.0f, jump_left_ - time().unscaled_delta());
        held = held || jump_left_ > 0.0f;
        break;
    }
    if (face) face->texture = held ? faces().held : control == Control::accelerate ? faces().throttle : faces().rest;
    if (glyph) glyph->color = held ? Vec4(1.0f) : Vec4(1.0f, 1.0f, 1.0f, 0.88f);
  }

 private:
  ride::ControlInput input_;
  float jump_left_ = 0.0f;
};

// Fades the ride's buttons out once the bike can no longer be ridden (past
// the finish line, or crashed), and brings them back for the next bike.
class RideControlsFade : public engine::Component {
 public:
  engine::Ref<engine::UiCanvasGroup> group;

  void late_update() override {
    if (!group) return;
    const Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get();
    const bool over = bike && (!bike->isControllable || bike->crash);
    if (!over) {
      group->alpha = 1.0f;
    } else {
      group->alpha = std::max(0.0f, group->alpha - time().unscaled_delta() / kFade);
    }
    group->interactable = !over;
  }

 private:
  static constexpr float kFade = 0.3f;  // seconds
};

}  // namespace

void build_ride_buttons(engine::Object& parent, const ui::Skin& skin, const RideButtonBindings& bindings) {
  constexpr float kBig = 136.0f;
  constexpr float kJump = 100.0f;
  const struct {
    const char* name;
    art::Icon icon;
    Control control;
    Vec2 anchor;
    float diameter;
    Vec2 offset;
    const HoldBinding& binding;
  } buttons[] = {
      {"Left", art::Icon::lean_back, Control::back, {0.0f, 1.0f}, kBig, {24, -20}, bindings.left},
      {"Right", art::Icon::lean_forward, Control::forward, {0.0f, 1.0f}, kBig, {176, -20}, bindings.right},
      {"Brake", art::Icon::brake, Control::brake, {1.0f, 1.0f}, kBig, {-176, -20}, bindings.brake},
      {"Accelerate", art::Icon::accelerate, Control::accelerate, {1.0f, 1.0f}, kBig, {-24, -20}, bindings.accelerate},
      {"Jump", art::Icon::jump, Control::jump, {1.0f, 1.0f}, kJump, {-122, -162}, bindings.jump},
  };
  for (const auto& b : buttons) {
    engine::UiButton& button =
        ui::icon_button(parent, skin, b.name, art::icon(b.icon), b.anchor, b.diameter, b.offset, Vec4(1.0f));
    button.navigable = false;                  // held while riding; the ride's keys are its own
    button.pressed_tint = button.normal_tint;  // the look below shows it, from any input
    if (b.binding.press) button.on_press.add(b.binding.press);
    if (b.binding.release) button.on_release.add(b.binding.release);
    auto& look = button.object().add_component<RideButtonLook>();
    look.control = b.control;
    look.button = &button;
    look.face = button.target;
    look.glyph = button.object().find_child("Icon")->get_component<engine::UiImage>();
    look.face->texture = b.control == Control::accelerate ? faces().throttle : faces().rest;
  }
  auto& fade = parent.add_component<RideControlsFade>();
  fade.group = parent.get_component<engine::UiCanvasGroup>();
  if (!fade.group) fade.group = &parent.add_component<engine::UiCanvasGroup>();
}

}  // namespace content
