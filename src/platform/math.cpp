#include "platform/math.h"

#include <cmath>

namespace engine {

Quat quat_from_euler_degrees(Vec3 degrees) {
  const Vec3 r = degrees * kDegToRad;
  const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return qy * qx * qz;
}

Vec3 euler_degrees_from_quat(Quat q) {
  // Inverse of qy * qx * qz: read the rotation matrix, whose m[1][2] term
  // (row 2, column 1) is -sin(x).
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // glm is column-major: m[c][r].
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx);
  float y = 0.0f;
  float z = 0.0f;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold z into y.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  auto wrap = [](float radians) {
    float d = std::fmod(radians * kRadToDeg, 360.0f);
    if (d < 0.0f) d += 360.0f;
    if (d >= 360.0f) d -= 360.0f;
    return d;
  };
  return Vec3(wrap(x), wrap(y), wrap(z));
}

Quat look_rotation(Vec3 forward, Vec3 up) {
  const float len = glm::length(forward);
  if (len < 1e-6f) return identity_rotation();
  const Vec3 f = forward / len;
  Vec3 u = glm::length(up) < 1e-6f ? Vec3(0, 1, 0) : glm::normalize(up);
  Vec3 r = glm::cross(u, f);
  if (glm::length(r) < 1e-6f) {
    // Looking straight along the up axis: any right-hand axis will do; pick
    // one that stays stable as the direction passes the pole.
    const Vec3 alt = std::abs(f.z) < 0.9f ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
    r = glm::cross(alt, f);
  }
  r = glm::normalize(r);
  u = glm::cross(f, r);
  glm::mat3 m;
  m[0] = r;  // local +x
  m[1] = u;  // local +y
  m[2] = f;  // local +z
  return glm::normalize(glm::quat_cast(m));
}

Quat slerp_clamped(Quat from, Quat to, float t) {
  t = clamp01(t);
  if (glm::dot(from, to) < 0.0f) to = -to;
  return glm::normalize(glm::slerp(from, to, t));
}

Quat quat_angle_axis(float radians, Vec3 axis) { return glm::angleAxis(radians, glm::normalize(axis)); }

double round_half_away(double v) { return std::round(v); }

double round_half_even(double v) {
  const double r = std::nearbyint(v);  // default rounding mode: to nearest, ties to even
  return r;
}

}  // namespace engine
