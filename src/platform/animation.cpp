#include "platform/animation.h"

#include "platform/time.h"

#include <cmath>

namespace engine {

void Animation::awake() {
  rest_position_ = object().local_position();
  rest_rotation_ = object().local_rotation();
}

void Animation::reset() {
  elapsed_ = 0.0;
  apply();
}

void Animation::update() {
  const float dt = time().delta();
  if (dt <= 0.0f) return;
  elapsed_ += dt;
  apply();
}

void Animation::pose_at(double seconds, Vec3& position_offset, Quat& rotation) const {
  position_offset = Vec3(0.0f);
  rotation = identity_rotation();
  const float length = glm::length(axis);
  const Vec3 unit = length > 1e-6f ? axis / length : Vec3(0.0f, 0.0f, 1.0f);
  // A zero or negative period would divide by zero; such a motion stands.
  const double phase = period > 0.0f ? 2.0 * static_cast<double>(kPi) * seconds / period : 0.0;
  switch (motion) {
    case AnimationMotion::rotate: {
      // Wrap the angle so long runs keep full float precision.
      const double degrees = std::fmod(static_cast<double>(speed_degrees) * seconds, 360.0);
      rotation = quat_angle_axis(static_cast<float>(degrees) * kDegToRad, unit);
      break;
    }
    case AnimationMotion::swing:
      rotation = quat_angle_axis(angle_degrees * kDegToRad * static_cast<float>(std::sin(phase)), unit);
      break;
    case AnimationMotion::slide:
      // Eases out and back (0 at rest, 1 at the far end) so the piece never
      // jerks at the turning points.
      position_offset = offset * static_cast<float>(0.5 * (1.0 - std::cos(phase)));
      break;
  }
}

void Animation::apply() {
  Vec3 offset_now;
  Quat turn;
  pose_at(elapsed_, offset_now, turn);
  object().set_local_position(rest_position_ + offset_now);
  object().set_local_rotation(rest_rotation_ * turn);
}

}  // namespace engine
