// Rigid-body physics: bodies, colliders, joints, layers, contacts and ray
// casts, stepped at 0.02 s by the frame loop.
//
// Components describe the physics of their objects; the physics world (a
// System, backed by Bullet in platform/bullet/) builds and steps the
// simulation from them. A body moves its object; a collider without a body
// of its own belongs to the nearest body above it in the hierarchy, or is
// static. A body's pose follows its object when code moves the object (a
// teleport, velocity kept), and kinematic bodies follow their objects every
// step with the speed of their motion, so that what rests on a moving
// platform goes along; a kinematic body placed by code more than half a
// metre (or half a radian) from where it was simply jumps there.
//
// Contacts and trigger entries found during a step are queued and delivered
// after it, to the live components of both objects involved (and of the
// body's object, for a collider on a child): exits first, then
// on_collision_enter, then on_trigger_enter, each once per collider pair,
// in a stable order. A pair whose collider leaves the simulation (disabled,
// hidden, destroyed) ends without an exit call. No object is created or
// destroyed inside the step itself.
//
// Building: bodies, colliders and joints that are enabled are built at the
// next safe point (the start of the next step, or the first call that needs
// them), so settings made right after add_component still count. Shape
// settings (sizes, centre, trigger flag, friction) are read when a collider
// is built; switch the collider off and on to change them later. A body's
// mass, centre of mass, gravity, damping and sleep speeds are read every step.
//
// Units: metres, kilograms, seconds, radians (angles named _degrees are in
// degrees). Semantics the game relies on: a rotation lock means torques have
// no effect on that axis; an angular impulse is an instant change of angular
// momentum (L = I w); the maximum angular speed clamps the magnitude of the
// angular velocity every step.
#pragma once

#include "platform/math.h"
#include "platform/mesh.h"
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

/// World axes a body may not move along or turn about.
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
  Collider* collider = nullptr;       ///< the other collider
  Object* object = nullptr;           ///< the other collider's object
  RigidBody* body = nullptr;          ///< the other collider's body, if any
  Collider* this_collider = nullptr;  ///< our own collider in the contact
  Vec3 point{0.0f};                   ///< a contact point, world space
  Vec3 normal{0.0f};                  ///< pointing from the other collider towards ours
  Vec3 relative_velocity{0.0f};       ///< our velocity minus theirs at the point
};

class RigidBody : public Component {
 public:
  float mass = 1.0f;                   ///< kilograms
  std::optional<Vec3> center_of_mass;  ///< local; unset: the colliders' centre
  bool use_gravity = true;
  float linear_damping = 0.0f;    ///< fraction of velocity lost per second
  float angular_damping = 0.05f;  ///< fraction of angular velocity lost per second
  /// Below both speeds for two seconds (with everything it touches or is
  /// joined to), the body falls asleep: m/s and rad/s.
  float sleep_linear_speed = 0.15f;
  float sleep_angular_speed = 0.3f;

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
  /// Smooths the object's drawn pose between physics steps: between steps
  /// the object shows a pose up to one step behind the body's.
  void set_interpolate(bool on);
  CollisionDetection collision_detection() const { return detection_; }
  void set_collision_detection(CollisionDetection d);
  /// Continuous detection sweeps the body in a step that moves it further
  /// than its own thickness, or, when this speed (m/s) is set above 0, only
  /// in steps faster than it: a wheel that rolls fast along the ground need
  /// not be swept, one that lands from high up must be.
  float continuous_above_speed() const { return continuous_above_speed_; }
  void set_continuous_above_speed(float metres_per_second);

  Vec3 velocity() const;  ///< metres per second
  void set_velocity(Vec3 v);
  Vec3 angular_velocity() const;  ///< radians per second, world axes
  void set_angular_velocity(Vec3 w);
  /// World pose of the body (the object's, as of the last step).
  Vec3 position() const;
  Quat rotation() const;
  /// Where forces without a point act, world space, as of the last step.
  Vec3 world_center_of_mass() const;

  /// Each wakes the body. A force or torque acts over the coming step (a
  /// component's fixed_update is the place); an impulse changes the velocity
  /// at once. Axes locked by the constraints take no part.
  void add_force(Vec3 force, ForceMode mode = ForceMode::force);
  void add_torque(Vec3 torque, ForceMode mode = ForceMode::force);
  void add_force_at_position(Vec3 force, Vec3 world_point, ForceMode mode = ForceMode::force);

  /// A resting body stops being simulated until something touches or
  /// pushes it.
  bool is_sleeping() const;
  void wake_up();
  /// Puts the body to sleep now, at rest.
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
  float continuous_above_speed_ = 0.0f;
};

/// A collision shape. Switching the component off takes it out of the
/// simulation; a trigger reports entries instead of colliding.
class Collider : public Component {
 public:
  bool is_trigger = false;
  float friction = 0.6f;
  float bounciness = 0.0f;
  Vec3 center{0.0f};  ///< local offset of the shape

  /// The body this collider moves with (its own, or the nearest live one
  /// above), or nullptr for a static collider.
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

/// A capsule along one local axis; `height` includes the caps.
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

/// A static triangle mesh (ground profiles); never on a moving body (one
/// there is left out, with a log line). The mesh is a closed solid whose
/// triangles face outwards (counter-clockwise seen from outside, as
/// meshes::extrude makes them): a ball whose centre gets right behind one is
/// inside the solid, and that triangle pushes it back out through its face.
class MeshCollider : public Collider {
 public:
  MeshRef mesh;
};

/// Joins this object's body (the RigidBody on the same object) to another
/// body (or to the world). The pose the two are in when the joint is first
/// built is its rest pose (angle 0, suspension travel 0). A joint whose
/// bodies are both kinematic or missing is not simulated until one becomes
/// dynamic again.
class Joint : public Component {
 public:
  Ref<RigidBody> connected_body;  ///< null: the world; set but gone: not simulated
  Vec3 anchor{0.0f};              ///< local to this object
  bool enable_collision = false;  ///< let the two joined bodies collide

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;
  void* backend = nullptr;
};

/// Turns about one axis, with optional limits, spring and motor. Angles are
/// this body's turn about `axis` (right-handed) relative to the connected
/// body, from the rest pose.
class HingeJoint : public Joint {
 public:
  Vec3 axis{0.0f, 0.0f, 1.0f};  ///< local to this object
  bool use_limits = false;
  float min_degrees = 0.0f;
  float max_degrees = 0.0f;
  bool use_spring = false;
  float spring = 0.0f;          ///< newton-metres per radian
  float damper = 0.0f;          ///< newton-metre-seconds per radian
  float target_degrees = 0.0f;  ///< where the spring pulls to
  bool use_motor = false;
  float motor_velocity = 0.0f;    ///< radians per second
  float motor_max_torque = 0.0f;  ///< newton-metres
};

/// A wheel on a sprung suspension: the wheel spins freely about `axis` and
/// slides along `suspension_axis` against a spring.
class WheelJoint : public Joint {
 public:
  Vec3 axis{0.0f, 0.0f, 1.0f};             ///< spin axis, local to this object
  Vec3 suspension_axis{0.0f, 1.0f, 0.0f};  ///< local to the connected body's object
  float stiffness = 20000.0f;              ///< newtons per metre
  float damping = 1500.0f;                 ///< newton-seconds per metre
  float travel_min = -0.15f;               ///< metres along the suspension axis
  float travel_max = 0.05f;
};

class FixedJoint : public Joint {};

/// A limb joint: swings about two axes across the limb and twists about it,
/// each within its limits from the rest pose.
class RagdollJoint : public Joint {
 public:
  Vec3 twist_axis{0.0f, 1.0f, 0.0f};  ///< local to this object (along the limb)
  Vec3 swing_axis{0.0f, 0.0f, 1.0f};  ///< local to this object, across the limb
  float swing1_degrees = 30.0f;       ///< swing either way about swing_axis
  float swing2_degrees = 30.0f;       ///< swing either way about swing_axis x twist_axis (at most 85)
  float twist_min_degrees = -20.0f;
  float twist_max_degrees = 20.0f;
};

/// What a ray hit. The pointer is valid until the world changes.
struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point{0.0f};       ///< world space
  Vec3 normal{0.0f};      ///< of the surface hit, unit length
  float distance = 0.0f;  ///< metres from the origin
};

/// The physics facility (a System stepped at frame step 2).
class PhysicsWorld : public System {
 public:
  /// Found through the world's registry (World::install_service<PhysicsWorld>).
  using ServiceInterface = PhysicsWorld;
  ~PhysicsWorld() override = default;

  virtual Vec3 gravity() const = 0;
  virtual void set_gravity(Vec3 g) = 0;

  /// Switches collisions between every collider of layer `a` and of layer
  /// `b` off (ignore = true) or back on.
  virtual void ignore_layer_collision(int a, int b, bool ignore = true) = 0;
  virtual bool layer_collision_ignored(int a, int b) const = 0;
  /// Switches collisions between two given colliders off or back on; the
  /// switch lasts as long as both colliders do.
  virtual void ignore_collision(Collider& a, Collider& b, bool ignore = true) = 0;
  /// Whether ignore_collision switched that pair off.
  virtual bool collision_ignored(const Collider& a, const Collider& b) const = 0;

  /// The nearest collider hit along the ray within `max_distance`, skipping
  /// triggers and layers not in `layer_mask`.
  virtual std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float max_distance,
                                            std::uint32_t layer_mask = 0xffffffffu) const = 0;

  /// Steps taken so far.
  virtual std::uint64_t steps() const = 0;
  /// Bodies built or rebuilt so far (a new shape, mass or kind rebuilds a
  /// body): work that a steady scene should not repeat step after step.
  virtual std::uint64_t body_builds() const { return 0; }
  /// Bytes the physics world holds for its bodies, shapes, joints and
  /// contacts, as far as it can count them (benchmarks print it).
  virtual std::size_t memory_bytes() const { return 0; }

  // --- Engine side: what the physics components tell their world -----------
  // The components call these; game code uses the components.
  virtual void body_enabled(RigidBody& body) = 0;
  virtual void body_disabled(RigidBody& body) = 0;
  /// The kinematic flag, constraints, speed cap, interpolation or collision
  /// detection changed.
  virtual void body_settings_changed(RigidBody& body) = 0;
  virtual void collider_enabled(Collider& collider) = 0;
  virtual void collider_disabled(Collider& collider) = 0;
  /// Disabled for good: also forgets its ignored pairs.
  virtual void collider_destroyed(Collider& collider) = 0;
  virtual void joint_enabled(Joint& joint) = 0;
  virtual void joint_disabled(Joint& joint) = 0;

  /// The simulated state of a body; nothing for a body that is not in the
  /// simulation.
  struct BodyState {
    Vec3 position{0.0f};  ///< the object's origin
    Quat rotation = identity_rotation();
    Vec3 center_of_mass{0.0f};
    Vec3 velocity{0.0f};
    Vec3 angular_velocity{0.0f};
    bool sleeping = false;
  };
  virtual std::optional<BodyState> body_state(RigidBody& body) = 0;
  virtual void set_body_velocity(RigidBody& body, Vec3 velocity) = 0;
  virtual void set_body_angular_velocity(RigidBody& body, Vec3 angular_velocity) = 0;
  /// A force (at `world_point`, or at the centre of mass when null) or, when
  /// `torque` is set, a torque.
  virtual void apply(RigidBody& body, Vec3 value, const Vec3* world_point, bool torque, ForceMode mode) = 0;
  virtual void set_body_sleeping(RigidBody& body, bool asleep) = 0;
};

/// Creates the Bullet physics world for `world`. Install the result with
/// World::install_service<PhysicsWorld>, which makes it the world's physics.
std::unique_ptr<PhysicsWorld> make_bullet_physics(World& world);

}  // namespace engine
