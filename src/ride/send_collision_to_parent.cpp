#include "ride/send_collision_to_parent.h"

#include "platform/log.h"
#include "ride/motorcycle_controller.h"

void SendCollisionToParent::on_collision_enter(const engine::Collision& collision) {
  Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get();
  if (!bike) return;
  // Any contact counts as ground, whatever the wheel touched.
  (isFront ? bike->frontGround : bike->rearGround) = true;
  if (collision.object && collision.object->compare_tag("bomb") && !bike->crash) {
    const engine::Object& wheel = collision.this_collider ? collision.this_collider->object() : object();
    log().info("Crashed with " + wheel.name());
    bike->Crashed();
    if (flame) flame->set_active(true);
  }
}

void SendCollisionToParent::on_collision_exit(const engine::Collision&) {
  // Not a count: the end of any one contact clears the flag until the next
  // contact begins.
  if (Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get())
    (isFront ? bike->frontGround : bike->rearGround) = false;
}
