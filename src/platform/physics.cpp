/*
 * Passes what the physics components are told on to the world's PhysicsWorld and reads simulated
 * state back from it. Settings are stored in the component first and then reported, while
 * velocities, forces and sleep requests go straight through and are not kept here. The enable,
 * disable and destroy hooks report a component's coming and going. Without a physics world nothing
 * is sent, and the getters fall back to the object's pose, zero or false.
 */
#include "platform/physics.h"

#include <algorithm>

namespace engine {
namespace {

// The world's physics, or nullptr in worlds without one (plain scene tests):
// there the components keep their settings and simulate nothing.
PhysicsWorld* physics_of(const Component& c) { return c.world().find<PhysicsWorld>(); }

}  // namespace

// ---------------------------------------------------------------------------
// RigidBody

void RigidBody::set_kinematic(bool on) {
  if (kinematic_ == on) return;
  kinematic_ = on;
  // The flag is stored either way, but only a live body is reported; for others, on_enable later
  // passes the whole component with the stored value.
  if (PhysicsWorld* p = physics_of(*this); p && is_active_and_enabled()) p->body_settings_changed(*this);
}

void RigidBody::set_constraints(const Constraints& c) {
  if (constraints_ == c) return;
  constraints_ = c;
  if (PhysicsWorld* p = physics_of(*this); p && is_active_and_enabled()) p->body_settings_changed(*this);
}

void RigidBody::set_max_angular_velocity(float radians_per_second) {
  // Negative caps become 0. Unlike the other setters there is no test for an unchanged value, so
  // each call on a live body is reported.
  max_angular_velocity_ = radians_per_second < 0.0f ? 0.0f : radians_per_second;
  if (PhysicsWorld* p = physics_of(*this); p && is_active_and_enabled()) p->body_settings_changed(*this);
}

void RigidBody::set_interpolate(bool on) {
  if (interpolate_ == on) return;
  interpolate_ = on;
  if (PhysicsWorld* p = physics_of(*this); p && is_active_and_enabled()) p->body_settings_changed(*this);
}

void RigidBody::set_collision_detection(CollisionDetection d) {
  if (detection_ == d) return;
  detection_ = d;
  if (PhysicsWorld* p = physics_of(*this); p && is_active_and_enabled()) p->body_settings_changed(*this);
}

void RigidBody::set_continuous_above_speed(float metres_per_second) {
  // Clamped before the comparison, so passing -3 while 0 is stored counts as no change and sends
  // nothing.
  metres_per_second = std::max(0.0f, metres_per_second);
  if (continuous_above_speed_ == metres_per_second) return;
  continuous_above_speed_ = metres_per_second;
  if (PhysicsWorld* p = physics_of(*this); p && is_active_and_enabled()) p->body_settings_changed(*this);
}

namespace {
std::optional<PhysicsWorld::BodyState> state_of(const RigidBody& body) {
  PhysicsWorld* p = physics_of(body);
  if (!p || !body.is_active_and_enabled()) return std::nullopt;
  // The cast is needed because body_state takes a mutable reference and the getters are const. Its
  // result may be empty too, which leads to the same fallbacks as a disabled body.
  return p->body_state(const_cast<RigidBody&>(body));
}
}  // namespace

Vec3 RigidBody::velocity() const {
  const auto s = state_of(*this);
  return s ? s->velocity : Vec3(0.0f);
}

Vec3 RigidBody::angular_velocity() const {
  const auto s = state_of(*this);
  return s ? s->angular_velocity : Vec3(0.0f);
}

Vec3 RigidBody::position() const {
  const auto s = state_of(*this);
  return s ? s->position : object().position();
}

Quat RigidBody::rotation() const {
  const auto s = state_of(*this);
  return s ? s->rotation : object().rotation();
}

Vec3 RigidBody::world_center_of_mass() const {
  const auto s = state_of(*this);
  // Without simulated state this is the object's origin, even if center_of_mass is set.
  return s ? s->center_of_mass : object().position();
}

bool RigidBody::is_sleeping() const {
  const auto s = state_of(*this);
  return s && s->sleeping;
}

void RigidBody::set_velocity(Vec3 v) {
  if (PhysicsWorld* p = physics_of(*this); p && is_active_and_enabled()) p->set_body_velocity(*this, v);
}

void RigidBody::set_angular_velocity(Vec3 w) {
  if (PhysicsWorld* p = physics_of(*this); p && is_active_and_enabled()) p->set_body_angular_velocity(*this, w);
}

void RigidBody::add_force(Vec3 force, ForceMode mode) {
  // The null point means the centre of mass, and false marks the value as a force; add_torque
  // passes true.
  if (PhysicsWorld* p = physics_of(*this); p && is_active_and_enabled()) p->apply(*this, force, nullptr, false, mode);
}

void RigidBody::add_torque(Vec3 torque, ForceMode mode) {
  if (PhysicsWorld* p = physics_of(*this); p && is_active_and_enabled()) p->apply(*this, torque, nullptr, true, mode);
}

void RigidBody::add_force_at_position(Vec3 force, Vec3 world_point, ForceMode mode) {
  if (PhysicsWorld* p = physics_of(*this); p && is_active_and_enabled())
    p->apply(*this, force, &world_point, false, mode);
}

void RigidBody::wake_up() {
  if (PhysicsWorld* p = physics_of(*this); p && is_active_and_enabled()) p->set_body_sleeping(*this, false);
}

void RigidBody::sleep() {
  if (PhysicsWorld* p = physics_of(*this); p && is_active_and_enabled()) p->set_body_sleeping(*this, true);
}

void RigidBody::on_enable() {
  if (PhysicsWorld* p = physics_of(*this)) p->body_enabled(*this);
}

void RigidBody::on_disable() {
  if (PhysicsWorld* p = physics_of(*this)) p->body_disabled(*this);
}

void RigidBody::on_destroy() {
  if (PhysicsWorld* p = physics_of(*this)) p->body_disabled(*this);
}

// ---------------------------------------------------------------------------
// Collider

RigidBody* Collider::attached_body() const {
  // The search starts at the collider's own object, so a live body there wins over one on a
  // parent. A disabled body does not end the search: the climb goes on and may find a live body
  // higher up.
  for (const Object* o = &object(); o; o = o->parent()) {
    for (RigidBody* body : o->get_components<RigidBody>()) {
      if (body->is_active_and_enabled()) return body;
    }
  }
  return nullptr;
}

void Collider::on_enable() {
  if (PhysicsWorld* p = physics_of(*this)) p->collider_enabled(*this);
}

void Collider::on_disable() {
  if (PhysicsWorld* p = physics_of(*this)) p->collider_disabled(*this);
}

void Collider::on_destroy() {
  // Destruction has its own call here, whereas bodies and joints reuse their disable call, because
  // ignored pairs must outlast a mere disable.
  if (PhysicsWorld* p = physics_of(*this)) p->collider_destroyed(*this);
}

// ---------------------------------------------------------------------------
// Joint

void Joint::on_enable() {
  if (PhysicsWorld* p = physics_of(*this)) p->joint_enabled(*this);
}

void Joint::on_disable() {
  if (PhysicsWorld* p = physics_of(*this)) p->joint_disabled(*this);
}

void Joint::on_destroy() {
  if (PhysicsWorld* p = physics_of(*this)) p->joint_disabled(*this);
}

}  // namespace engine
