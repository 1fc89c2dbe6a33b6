// Vectors, quaternions and the rotation helpers the game uses.
//
// Axes: y is up, the course runs along +x, z is depth (the ride camera looks
// along +z). Angles given in degrees are named so; everything else is radians.
// Rotations compose like the game's content expects: Euler angles apply z,
// then x, then y, each about the fixed world axes.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;  // note: glm's constructor order is (w, x, y, z)
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

inline Quat identity_rotation() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

/// Rotation from Euler angles in degrees: z first, then x, then y.
Quat quat_from_euler_degrees(Vec3 degrees);

/// Euler angles in degrees (each in [0, 360)) that give back `q` through
/// quat_from_euler_degrees.
Vec3 euler_degrees_from_quat(Quat q);

/// Rotation that turns local +z towards `forward` and local +y as close to
/// `up` as it can. A zero `forward` gives the identity; `forward` parallel to
/// `up` picks a stable substitute up axis.
Quat look_rotation(Vec3 forward, Vec3 up = Vec3(0.0f, 1.0f, 0.0f));

/// Spherical interpolation along the shorter arc; `t` is clamped to [0, 1].
Quat slerp_clamped(Quat from, Quat to, float t);

/// Angle about `axis` (unit) in radians; the quaternion is angle-axis.
Quat quat_angle_axis(float radians, Vec3 axis);

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

/// Rounds half away from zero (the rule of most display code).
double round_half_away(double v);

/// Rounds half to even (banker's rounding).
double round_half_even(double v);

}  // namespace engine
