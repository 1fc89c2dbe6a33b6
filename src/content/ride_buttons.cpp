#include "content/ride_buttons.h"

namespace content {

void build_ride_buttons(engine::Object& parent, const ui::Skin& skin, const RideButtonBindings& bindings) {
  const engine::Vec4 colour{0.10f, 0.12f, 0.18f, 0.55f};
  const engine::Vec4 throttle{0.95f, 0.50f, 0.12f, 0.70f};
  const struct {
    const char* name;
    art::Icon icon;
    engine::Vec2 anchor;
    float diameter;
    engine::Vec2 offset;
    engine::Vec4 colour;
    const HoldBinding& binding;
  } buttons[] = {
      {"Left", art::Icon::lean_back, {0.0f, 1.0f}, 150, {36, -36}, colour, bindings.left},
      {"Right", art::Icon::lean_forward, {0.0f, 1.0f}, 150, {210, -36}, colour, bindings.right},
      {"Brake", art::Icon::brake, {1.0f, 1.0f}, 150, {-210, -36}, colour, bindings.brake},
      {"Accelerate", art::Icon::accelerate, {1.0f, 1.0f}, 150, {-36, -36}, throttle, bindings.accelerate},
      {"Jump", art::Icon::jump, {1.0f, 1.0f}, 110, {-96, -206}, colour, bindings.jump},
  };
  for (const auto& b : buttons) {
    engine::UiButton& button =
        ui::icon_button(parent, skin, b.name, art::icon(b.icon), b.anchor, b.diameter, b.offset, b.colour);
    button.navigable = false;  // held while riding; the ride's keys are its own
    if (b.binding.press) button.on_press.add(b.binding.press);
    if (b.binding.release) button.on_release.add(b.binding.release);
  }
}

}  // namespace content
