// Rigid-body physics: bodies, colliders, joints, layers, contacts and ray
// casts, stepped at 0.02 s by the frame loop.
//
// Components describe the physics of their objects; the physics world (a
// System, backed by Bullet in platform/bullet/) builds and steps the
// simulation from them. A body moves its object; a collider without a body
// of its own belongs to the nearest body above it in the hierarchy, or is
// static. A body's pose follows its object when code moves the object (a
// teleport), and kinematic bodies follow their objects every step.
//
// Contacts and trigger entries found during a step are queued and delivered
// after it, to the components of both objects involved (and of the body's
// object, for a collider on a child): on_collision_enter and
// on_collision_exit once per collider pair, on_trigger_enter once per
// collider entering a trigger. No object is created or destroyed inside the
// step itself.
//
// Units: metres, kilograms, seconds, radians (angles named _degrees are in
// degrees). Semantics the game relies on: a rotation lock means torques have
// no effect on that axis; an angular impulse is an instant change of angular
// momentum (L = I w); the maximum angular speed clamps the magnitude of the
// angular velocity every step.
#pragma once

#include "platform/math.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/world.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

class RigidBody;
class Collider;

/// How a force or torque is applied: over the current step (newtons,
/// newton-metres) or at once as an impulse (change of momentum).
enum class ForceMode { force, impulse };

/// Axes a body may not move along or turn about.
struct Constraints {
  bool freeze_position_x = false, freeze_position_y = false, freeze_position_z = false;
  bool freeze_rotation_x = false, freeze_rotation_y = false, freeze_rotation_z = false;
  static Constraints none() { return {}; }
  static Constraints all() { return {true, true, true, true, true, true}; }
  static Constraints freeze_rotation() { return {false, false, false, true, true, true}; }
  friend bool operator==(const Constraints&, const Constraints&) = default;
};

enum class CollisionDetection {
  discrete,            ///< the default
  continuous,          ///< swept against static colliders
  continuous_dynamic,  ///< swept against moving bodies too
};

/// One contact between two colliders, as seen from one side. Pointers are
/// valid during the callback only; keep handles to keep anything.
struct Collision {
  Collider* collider = nullptr;        ///< the other collider
  Object* object = nullptr;            ///< the other collider's object
  RigidBody* body = nullptr;           ///< the other collider's body, if any
  Collider* this_collider = nullptr;   ///< our own collider in the contact
  Vec3 point{0.0f};                    ///< a contact point, world space
  Vec3 normal{0.0f};                   ///< pointing from the other collider towards ours
  Vec3 relative_velocity{0.0f};        ///< our velocity minus theirs at the point
};

class RigidBody : public Component {
 public:
  float mass = 1.0f;                        ///< kilograms
  std::optional<Vec3> center_of_mass;       ///< local; unset: the colliders' centre
  bool use_gravity = true;
  float linear_damping = 0.0f;              ///< fraction of velocity lost per second
  float angular_damping = 0.05f;

  bool is_kinematic() const { return kinematic_; }
  /// A kinematic body is moved by its object, pushes others and is not
  /// pushed; switching it back makes it fall and collide again.
  void set_kinematic(bool on);
  const Constraints& constraints() const { return constraints_; }
  void set_constraints(const Constraints& c);
  /// Radians per second; the angular speed is clamped to it every step.
  float max_angular_velocity() const { return max_angular_velocity_; }
  void set_max_angular_velocity(float radians_per_second);
  bool interpolate() const { return interpolate_; }
  /// Smooths the object's drawn pose between physics steps.
  void set_interpolate(bool on);
  CollisionDetection collision_detection() const { return detection_; }
  void set_collision_detection(CollisionDetection d);

  Vec3 velocity() const;                    ///< metres per second
  void set_velocity(Vec3 v);
  Vec3 angular_velocity() const;            ///< radians per second, world axes
  void set_angular_velocity(Vec3 w);
  /// World pose of the body (the object's, as of the last step).
  Vec3 position() const;
  Quat rotation() const;

  void add_force(Vec3 force, ForceMode mode = ForceMode::force);
  void add_torque(Vec3 torque, ForceMode mode = ForceMode::force);
  void add_force_at_position(Vec3 force, Vec3 world_point, ForceMode mode = ForceMode::force);

  bool is_sleeping() const;
  void wake_up();
  void sleep();

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

  /// The backend's data for this body (owned by the physics world).
  void* backend = nullptr;

 private:
  bool kinematic_ = false;
  Constraints constraints_;
  float max_angular_velocity_ = 7.0f;
  bool interpolate_ = false;
  CollisionDetection detection_ = CollisionDetection::discrete;
};

/// A collision shape. Switching the component off takes it out of the
/// simulation; a trigger reports entries instead of colliding.
class Collider : public Component {
 public:
  bool is_trigger = false;
  float friction = 0.6f;
  float bounciness = 0.0f;
  Vec3 center{0.0f};  ///< local offset of the shape

  /// The body this collider moves with (its own, or the nearest above), or
  /// nullptr for a static collider.
  RigidBody* attached_body() const;

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

  void* backend = nullptr;
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1.0f};  ///< full extents, local units (scaled by the object)
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
};

/// A capsule along its object's y axis; `height` includes the caps.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;  ///< axis: 0 x, 1 y, 2 z
};

/// A cylinder along one local axis (a wheel: along z).
class CylinderCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 1.0f;
  int direction = 1;  ///< axis: 0 x, 1 y, 2 z
};

class ConvexHullCollider : public Collider {
 public:
  std::vector<Vec3> points;  ///< local points; the shape is their hull
};

/// A static triangle mesh (ground profiles); never on a moving body.
class MeshCollider : public Collider {
 public:
  MeshRef mesh;
};

/// Joins this object's body to another body (or to the world).
class Joint : public Component {
 public:
  Ref<RigidBody> connected_body;  ///< null: the world
  Vec3 anchor{0.0f};              ///< local to this body
  bool enable_collision = false;  ///< let the two joined bodies collide

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;
  void* backend = nullptr;
};

/// Turns about one axis, with optional limits, spring and motor.
class HingeJoint : public Joint {
 public:
  Vec3 axis{0.0f, 0.0f, 1.0f};  ///< local to this body
  bool use_limits = false;
  float min_degrees = 0.0f;
  float max_degrees = 0.0f;
  bool use_spring = false;
  float spring = 0.0f;           ///< newton-metres per radian
  float damper = 0.0f;
  float target_degrees = 0.0f;
  bool use_motor = false;
  float motor_velocity = 0.0f;   ///< radians per second
  float motor_max_torque = 0.0f; ///< newton-metres
};

/// A wheel on a sprung suspension: the wheel spins freely about `axis` and
/// slides along `suspension_axis` against a spring.
class WheelJoint : public Joint {
 public:
  Vec3 axis{0.0f, 0.0f, 1.0f};             ///< spin axis, local to this body
  Vec3 suspension_axis{0.0f, 1.0f, 0.0f};  ///< local to the connected body
  float stiffness = 20000.0f;              ///< newtons per metre
  float damping = 1500.0f;                 ///< newton-seconds per metre
  float travel_min = -0.15f;               ///< metres along the suspension axis
  float travel_max = 0.05f;
};

class FixedJoint : public Joint {};

/// A limb joint: swings within a cone and twists about its axis within limits.
class RagdollJoint : public Joint {
 public:
  Vec3 twist_axis{0.0f, 1.0f, 0.0f};  ///< local to this body
  Vec3 swing_axis{0.0f, 0.0f, 1.0f};  ///< local to this body
  float swing1_degrees = 30.0f;
  float swing2_degrees = 30.0f;
  float twist_min_degrees = -20.0f;
  float twist_max_degrees = 20.0f;
};

struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;
};

/// The physics facility (a System stepped at frame step 2).
class PhysicsWorld : public System {
 public:
  ~PhysicsWorld() override = default;

  virtual Vec3 gravity() const = 0;
  virtual void set_gravity(Vec3 g) = 0;

  /// Switches collisions between every collider of layer `a` and of layer
  /// `b` off (ignore = true) or back on.
  virtual void ignore_layer_collision(int a, int b, bool ignore = true) = 0;
  virtual bool layer_collision_ignored(int a, int b) const = 0;
  /// Switches collisions between two given colliders off or back on.
  virtual void ignore_collision(Collider& a, Collider& b, bool ignore = true) = 0;

  /// The nearest collider hit along the ray within `max_distance`, skipping
  /// triggers and layers not in `layer_mask`.
  virtual std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float max_distance,
                                            std::uint32_t layer_mask = 0xffffffffu) const = 0;

  /// Steps taken so far.
  virtual std::uint64_t steps() const = 0;
};

/// Creates the Bullet physics world for `world` and announces it there
/// (World::set_physics). Install the result with World::install.
std::unique_ptr<PhysicsWorld> make_bullet_physics(World& world);

}  // namespace engine
