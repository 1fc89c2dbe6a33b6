#include "ride/loop_gate.h"

#include "ride/motorcycle_controller.h"

void LoopGate::start() { set(false); }

void LoopGate::fixed_update() {
  const Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get();
  if (!bike || !bike->body) return;
  // In the loop's own frame, centred on the middle of the loop.
  const engine::Vec3 centre = object().position() + object().rotation() * engine::Vec3(0.0f, radius, 0.0f);
  const engine::Vec3 at = glm::inverse(object().rotation()) * (bike->body->position() - centre);
  if (!over_top_ && at.x < 0.0f && at.x >= -radius - 1.0f && at.y > 0.0f) {
    set(true);  // over the top and coming down the near side (not before the loop, up a hill)
  } else if (over_top_ && at.x < -radius - 1.0f) {
    set(false);  // back before the loop: the way in again
  }
}

void LoopGate::set(bool over_top) {
  over_top_ = over_top;
  if (way_up) way_up->set_enabled(!over_top);
  if (way_down) way_down->set_enabled(over_top);
}
