#include "ride/demo_rider.h"

#include "platform/physics.h"
#include "platform/world.h"
#include "ride/motorcycle_controller.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kRayLength = 40.0f;

}  // namespace

std::optional<float> DemoRider::ground_at(float x, float from_y, engine::Vec3* normal) const {
  if (!world().has_physics()) return std::nullopt;
  engine::Scene& s = scene();
  // The bike and its rider are not the course.
  const std::uint32_t mask = ~((1u << s.layer("Motorcycle")) | (1u << s.layer("Ragdoll")));
  const auto hit = world().physics().raycast({x, from_y, 0.0f}, {0.0f, -1.0f, 0.0f}, kRayLength, mask);
  if (!hit) return std::nullopt;
  if (normal) *normal = hit->normal;
  return hit->point.y;
}

void DemoRider::update() {
  Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get();
  if (!bike || !bike->isControllable || !bike->body) return;
  engine::RigidBody& frame = *bike->body;
  // The frame's pitch: the angle of its forward (+x) axis above the horizon.
  const engine::Vec3 along = frame.object().rotation() * engine::Vec3(1, 0, 0);
  const float pitch = std::atan2(along.y, along.x);
  // Where the spin is taking it a moment from now.
  const float ahead = pitch + frame.angular_velocity().z * look_ahead;
  const engine::Vec3 p = frame.position();
  const engine::Vec3 v = frame.velocity();

  bool back = false;
  bool forward = false;
  if (bike->inAir) {
    // Land on both wheels: in line with the ground below where the bike is
    // heading, once that ground is near; level until then.
    float wanted = 0.0f;
    engine::Vec3 n(0.0f, 1.0f, 0.0f);
    const auto below = ground_at(p.x + v.x * look_ahead, p.y, &n);
    if (below && p.y - *below < landing_reach && n.y > 0.0f) {
      wanted = std::clamp(std::atan2(-n.x, n.y), -landing_max_pitch, landing_max_pitch);
    }
    back = ahead < wanted - air_tolerance;
    forward = ahead > wanted + air_tolerance;
  } else {
    forward = ahead > wheelie_limit;
    back = ahead < -nose_down_limit;
  }
  bike->accelerate = true;
  bike->left = back;
  bike->right = forward;
  bike->leftORright = back || forward;
}
