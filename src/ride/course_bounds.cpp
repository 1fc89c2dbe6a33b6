/*
 * Crashes the current bike once its frame passes either of two limits.
 */
#include "ride/course_bounds.h"

#include "platform/log.h"
#include "platform/physics.h"
#include "ride/motorcycle_controller.h"

void CourseBounds::fixed_update() {
  Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get();
  if (!bike || bike->crash || !bike->isControllable || !bike->body) return;
  const engine::Vec3 edge = object().position();
  const engine::Vec3 p = bike->body->position();
  // Exactly on an edge is still inside; ahead and above there is no limit.
  if (p.x >= edge.x && p.y >= edge.y) return;
  log().info("Crashed with " + object().name());
  bike->Crashed();
}
