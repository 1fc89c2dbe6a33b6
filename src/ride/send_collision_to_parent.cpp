/*
 * Tracks the colliders touching one wheel and reduces them to the bike's frontGround or
 * rearGround, from which the controller derives onGround and inAir. Touching an object tagged
 * "bomb" also ends the ride in a crash.
 */
#include "ride/send_collision_to_parent.h"

#include "platform/log.h"
#include "ride/motorcycle_controller.h"

#include <algorithm>

void SendCollisionToParent::fixed_update() {
  // A collider that was destroyed or switched off while touching the wheel
  // ends its contact without an exit.
  if (forget_gone()) report();
}

void SendCollisionToParent::on_collision_enter(const engine::Collision& collision) {
  forget_gone();
  // Any contact counts as ground, whatever the wheel touched.
  if (collision.collider &&
      std::none_of(touching_.begin(), touching_.end(),
                   [&](const engine::Ref<engine::Collider>& c) { return c.get() == collision.collider; })) {
    // Listed once per collider, so on a seam between two pieces, leaving the first still keeps the
    // wheel grounded by the second.
    touching_.emplace_back(collision.collider);
  }
  Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get();
  if (!bike) return;
  (isFront ? bike->frontGround : bike->rearGround) = true;
  // Crashed() sets the crash latch, so a later bomb contact by either wheel skips this block.
  if (collision.object && collision.object->compare_tag("bomb") && !bike->crash) {
    const engine::Object& wheel = collision.this_collider ? collision.this_collider->object() : object();
    log().info("Crashed with " + wheel.name());
    bike->Crashed();
    if (flame) flame->set_active(true);
  }
}

void SendCollisionToParent::on_collision_exit(const engine::Collision& collision) {
  std::erase_if(touching_, [&](const engine::Ref<engine::Collider>& c) { return c.get() == collision.collider; });
  forget_gone();
  report();
}

bool SendCollisionToParent::forget_gone() {
  // True only when something was dropped, so fixed_update rewrites the ground flag only then.
  return std::erase_if(touching_,
                       [](const engine::Ref<engine::Collider>& c) { return !c || !c->is_active_and_enabled(); }) > 0;
}

void SendCollisionToParent::report() const {
  if (Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get())
    (isFront ? bike->frontGround : bike->rearGround) = !touching_.empty();
}
