// Joints as Bullet constraints. Each joint's frame is fixed in both objects
// the first time it is built, from the pose they are in then, so rebuilding
// it later (a body switched back to dynamic) keeps the same rest pose.
#include "platform/bullet/bullet_physics.h"

#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>

namespace engine::bullet {
namespace {

constexpr float kDeg = 3.14159265358979f / 180.0f;

btVector3 unit_or(Vec3 v, btVector3 fallback) {
  const float len = glm::length(v);
  return len > 1e-6f ? to_bt(v / len) : fallback;
}

// A rotation whose local x, y and z are the given (orthonormal) axes.
btMatrix3x3 basis(const btVector3& x, const btVector3& y, const btVector3& z) {
  return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

// Axes with `main` exact and `second` made perpendicular to it (or any
// perpendicular when the two are parallel).
void orthonormal(const btVector3& main, btVector3 second, btVector3& out_second, btVector3& out_third) {
  second -= main * main.dot(second);
  if (second.length2() < 1e-8f) {
    // btPlaneSpace1 writes x, y and z only; the fourth lane is copied too.
    btVector3 a(0, 0, 0), b(0, 0, 0);
    btPlaneSpace1(main, a, b);
    second = a;
  }
  out_second = second.normalized();
  out_third = main.cross(out_second);
}

// The joint's frame in its own object: origin at the anchor, axes by type.
btTransform joint_frame(const Joint& joint, const Object& own, const Object* connected) {
  btMatrix3x3 rotation = btMatrix3x3::getIdentity();
  if (const auto* hinge = dynamic_cast<const HingeJoint*>(&joint)) {
    // z along the hinge axis.
    const btVector3 z = unit_or(hinge->axis, btVector3(0, 0, 1));
    btVector3 x, y;
    btPlaneSpace1(z, x, y);
    rotation = basis(x, y, z);
  } else if (const auto* wheel = dynamic_cast<const WheelJoint*>(&joint)) {
    // z along the spin axis, y along the suspension (given in the
    // connected object's frame).
    const btVector3 z = unit_or(wheel->axis, btVector3(0, 0, 1));
    Vec3 travel = wheel->suspension_axis;
    if (connected) travel = connected->rotation() * travel;
    travel = glm::inverse(own.rotation()) * travel;
    btVector3 y, x;
    orthonormal(z, unit_or(travel, btVector3(0, 1, 0)), y, x);
    // x = z cross y would be left-handed; use y cross z.
    x = y.cross(z);
    rotation = basis(x, y, z);
  } else if (const auto* limb = dynamic_cast<const RagdollJoint*>(&joint)) {
    // x along the limb (twist), z across it (the main swing).
    const btVector3 x = unit_or(limb->twist_axis, btVector3(0, 1, 0));
    btVector3 z, y;
    orthonormal(x, unit_or(limb->swing_axis, btVector3(0, 0, 1)), z, y);
    y = z.cross(x);
    rotation = basis(x, y, z);
  }
  return btTransform(rotation, to_bt(joint.anchor));
}

}  // namespace

void BulletPhysics::drop_joint(JointData& j) {
  if (j.constraint) dynamics_->removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.a = nullptr;
  j.b = nullptr;
}

void BulletPhysics::build_joint(JointData& j) {
  j.dirty = false;
  drop_joint(j);
  Joint& joint = *j.joint;
  Object& own_object = joint.object();

  BodyData* b = nullptr;
  for (RigidBody* rb : own_object.get_components<RigidBody>()) {
    if (rb->is_active_and_enabled()) b = data(*rb);
  }
  if (!b || !b->rb || !b->in_world) return;
  BodyData* a = nullptr;
  if (joint.connected_body.id() != HandleId{}) {
    RigidBody* other = joint.connected_body.get();
    if (!other || !other->is_active_and_enabled()) return;
    a = data(*other);
    if (!a || !a->rb || !a->in_world || a == b) return;
  }
  // Nothing to solve between two things that are moved by code.
  if (b->kinematic && (!a || a->kinematic)) return;

  if (!j.have_frames) {
    const Object* connected = a ? &a->body->object() : nullptr;
    j.frame_in_this = joint_frame(joint, own_object, connected);
    const btTransform world = object_transform(own_object) * j.frame_in_this;
    j.frame_in_connected = connected ? object_transform(*connected).inverse() * world : world;
    j.have_frames = true;
  }
  const btTransform frame_b = b->principal_inverse * j.frame_in_this;
  const btTransform frame_a = a ? a->principal_inverse * j.frame_in_connected : j.frame_in_connected;
  btRigidBody& rb_a = a ? *a->rb : btTypedConstraint::getFixedBody();
  btRigidBody& rb_b = *b->rb;

  if (const auto* hinge = dynamic_cast<const HingeJoint*>(&joint)) {
    auto c = std::make_unique<btGeneric6DofSpring2Constraint>(rb_a, rb_b, frame_a, frame_b, RO_XYZ);
    c->setLinearLowerLimit(btVector3(0, 0, 0));
    c->setLinearUpperLimit(btVector3(0, 0, 0));
    // The angle Bullet measures about z runs against the hinge's (it is
    // the connected body's turn as seen from this one).
    if (hinge->use_limits) {
      c->setAngularLowerLimit(btVector3(0, 0, -hinge->max_degrees * kDeg));
      c->setAngularUpperLimit(btVector3(0, 0, -hinge->min_degrees * kDeg));
    } else {
      c->setAngularLowerLimit(btVector3(0, 0, 1));
      c->setAngularUpperLimit(btVector3(0, 0, -1));  // lower above upper: free
    }
    if (hinge->use_spring) {
      c->enableSpring(5, true);
      c->setStiffness(5, hinge->spring, false);
      c->setDamping(5, hinge->damper, false);
      c->setEquilibriumPoint(5, -hinge->target_degrees * kDeg);
    }
    if (hinge->use_motor) {
      c->enableMotor(5, true);
      c->setTargetVelocity(5, -hinge->motor_velocity);
      c->setMaxMotorForce(5, hinge->motor_max_torque);
    }
    j.constraint = std::move(c);
  } else if (const auto* wheel = dynamic_cast<const WheelJoint*>(&joint)) {
    auto c = std::make_unique<btGeneric6DofSpring2Constraint>(rb_a, rb_b, frame_a, frame_b, RO_XYZ);
    c->setLinearLowerLimit(btVector3(0, wheel->travel_min, 0));
    c->setLinearUpperLimit(btVector3(0, wheel->travel_max, 0));
    c->enableSpring(1, true);
    c->setStiffness(1, wheel->stiffness, false);
    c->setDamping(1, wheel->damping, false);
    c->setEquilibriumPoint(1, 0.0f);
    c->setAngularLowerLimit(btVector3(0, 0, 1));
    c->setAngularUpperLimit(btVector3(0, 0, -1));
    j.constraint = std::move(c);
  } else if (const auto* limb = dynamic_cast<const RagdollJoint*>(&joint)) {
    // Per-axis limits about the limb's frame: x the twist, y and z the two
    // swings. (Bullet's cone-twist keeps a lying ragdoll twitching; this
    // one lets it come to rest.)
    auto c = std::make_unique<btGeneric6DofSpring2Constraint>(rb_a, rb_b, frame_a, frame_b, RO_XYZ);
    c->setLinearLowerLimit(btVector3(0, 0, 0));
    c->setLinearUpperLimit(btVector3(0, 0, 0));
    const float twist_lo = std::min(limb->twist_min_degrees, limb->twist_max_degrees) * kDeg;
    const float twist_hi = std::max(limb->twist_min_degrees, limb->twist_max_degrees) * kDeg;
    const float swing2 = std::min(std::abs(limb->swing2_degrees), 85.0f) * kDeg;  // the middle axis stays short of 90
    const float swing1 = std::abs(limb->swing1_degrees) * kDeg;
    c->setAngularLowerLimit(btVector3(-twist_hi, -swing2, -swing1));
    c->setAngularUpperLimit(btVector3(-twist_lo, swing2, swing1));
    j.constraint = std::move(c);
  } else {
    j.constraint = std::make_unique<btFixedConstraint>(rb_a, rb_b, frame_a, frame_b);
  }
  dynamics_->addConstraint(j.constraint.get(), a != nullptr && !joint.enable_collision);
  j.a = a;
  j.b = b;
}

}  // namespace engine::bullet
