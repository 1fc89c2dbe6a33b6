#include "ride/demo_rider.h"

#include "platform/physics.h"
#include "ride/motorcycle_controller.h"

#include <cmath>

void DemoRider::update() {
  Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get();
  if (!bike || !bike->isControllable || !bike->body) return;
  engine::RigidBody& frame = *bike->body;
  // The frame's pitch: the angle of its forward (+x) axis above the horizon.
  const engine::Vec3 along = frame.object().rotation() * engine::Vec3(1, 0, 0);
  const float pitch = std::atan2(along.y, along.x);
  // Where the spin is taking it a moment from now.
  const float ahead = pitch + frame.angular_velocity().z * look_ahead;

  bike->accelerate = true;
  bool back = false;
  bool forward = false;
  if (bike->inAir) {
    back = ahead < -air_tolerance;
    forward = ahead > air_tolerance;
  } else {
    forward = ahead > wheelie_limit;
    back = ahead < -nose_down_limit;
  }
  bike->left = back;
  bike->right = forward;
  bike->leftORright = back || forward;
}
