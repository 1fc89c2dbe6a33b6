#include "ride/checkpoint_controller.h"

#include "platform/audio.h"
#include "platform/physics.h"

void CheckPointController::on_trigger_enter(engine::Collider& other) {
  if (!ride_going || !ride_going() || !other.object().compare_tag("Player")) return;

  if (auto* chime = object().get_component<engine::AudioSource>()) chime->set_enabled(true);
  if (engine::Object* unlit = object().child(1)) unlit->set_active(false);
  if (engine::Object* lit = object().child(0)) lit->set_active(true);
  // No latch: every pass tells again, so the latest pass of the latest
  // checkpoint is the one a restart resumes from.
  on_passed.invoke(object().name());
}
