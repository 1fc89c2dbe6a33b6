#include "ride/parachute_drift.h"

#include "platform/physics.h"
#include "platform/time.h"
#include "ride/motorcycle_controller.h"

#include <algorithm>
#include <cmath>

void ParachuteDrift::on_enable() {
  age_ = 0.0f;
  // He leaves with the bike's speed along the course, and a hop.
  velocity_ = pop;
  if (Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get()) {
    if (bike->body) velocity_ += engine::Vec3(bike->body->velocity().x, 0.0f, 0.0f);
  }
  open_canopy(0.15f);
}

void ParachuteDrift::open_canopy(float fraction) {
  // The canopy parts grow from their folded size to the shape they were made with.
  const char* parts[] = {"Canopy", "CanopyTop"};
  for (std::size_t i = 0; i < 2; ++i) {
    engine::Object* canopy = object().find_child(parts[i]);
    if (!canopy) continue;
    if (!sizes_known_) canopy_sizes_[i] = canopy->local_scale();
    canopy->set_local_scale(canopy_sizes_[i] * fraction);
  }
  sizes_known_ = true;
}

void ParachuteDrift::update() {
  const float dt = time().delta();
  age_ += dt;
  // The speed eases towards the drift (drag of the canopy); along the course
  // he keeps up with the bike, so he floats down in the ride camera's view.
  engine::Vec3 target = drift;
  if (Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get()) {
    if (bike->body) target.x = std::max(drift.x, bike->body->velocity().x);
  }
  const float blend = 1.0f - std::exp(-settle_rate * dt);
  velocity_ += (target - velocity_) * blend;
  engine::Vec3 p = object().position() + velocity_ * dt;
  p.y = std::max(p.y, ground_height);
  object().set_position(p);
  const float sway = sway_degrees * std::sin(2.0f * engine::kPi * age_ / sway_period);
  object().set_euler_degrees(engine::Vec3(0.0f, 0.0f, sway));

  const float open = std::clamp(age_ / open_seconds, 0.0f, 1.0f);
  open_canopy(0.15f + 0.85f * (1.0f - (1.0f - open) * (1.0f - open)));
}
