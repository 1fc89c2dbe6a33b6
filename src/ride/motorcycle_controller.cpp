#include "ride/motorcycle_controller.h"

#include "platform/input.h"
#include "platform/time.h"
#include "platform/world.h"
#include "ride/camera_controller.h"

#include <algorithm>

namespace {

using engine::ForceMode;
using engine::Vec3;

engine::Collider* collider_of(const engine::Ref<engine::RigidBody>& body) {
  return body ? body->object().get_component<engine::Collider>() : nullptr;
}

}  // namespace

void Motorcycle_Controller::awake() {
  Instance = this;
  // The layers' rules hold from the bike's very first physics step, which
  // comes before start(): set there, that step would follow whatever the
  // last ride left (a crash lets the rider hit the bike), and no two rides
  // would begin alike.
  if (world().has_physics()) {
    engine::PhysicsWorld& physics = world().physics();
    const int motorcycle = scene().layer("Motorcycle");
    const int ragdoll = scene().layer("Ragdoll");
    physics.ignore_layer_collision(motorcycle, ragdoll, true);
    physics.ignore_layer_collision(motorcycle, motorcycle, true);
    // The rider's crash sensor sits inside the bike and the rider: it only
    // ever looks for the world outside them.
    const int sensor = scene().layer("RiderSensor");
    physics.ignore_layer_collision(sensor, motorcycle, true);
    physics.ignore_layer_collision(sensor, ragdoll, true);
  }
}

void Motorcycle_Controller::start() {
  crouch = accelerate = LeftMove = RightMove = jump = brake = left = right = leftORright = false;
  input().set_multi_touch(true);
  crash = crashed = false;
  isControllable = true;
  if (CameraController::Instance && body) CameraController::Instance->_Target = &body->object();

  if (world().has_physics()) {
    engine::PhysicsWorld& physics = world().physics();
    engine::Collider* frame = collider_of(body);
    if (engine::Collider* wheel = collider_of(frontWheel); wheel && frame) physics.ignore_collision(*wheel, *frame);
    if (engine::Collider* wheel = collider_of(rearWheel); wheel && frame) physics.ignore_collision(*wheel, *frame);
  }
  for (const auto* wheel : {&frontWheel, &rearWheel}) {
    if (*wheel) (*wheel)->set_max_angular_velocity(speed);
    lock_rotation(*wheel, true);
  }
  exhaustParticleEM.emitter = exhaustParticle;
}

void Motorcycle_Controller::update() {
  const float dt = time().delta();
  if (!isControllable) {
    accelerate = brake = left = right = leftORright = false;
  } else {
    // Engine sound: the throttle loop climbs with the rear wheel's spin and
    // falls back to idle when the throttle is let go.
    if (accelerate) {
      const Vec3 w = rearWheel ? rearWheel->angular_velocity() : Vec3(0.0f);
      pitch = std::clamp(1.0f + dt * glm::dot(w, w) / speed, 1.0f, 1.5f);
      if (_IdleAudio) _IdleAudio->set_volume(0.0f);
      if (_ThrottleAudio) {
        _ThrottleAudio->set_volume(1.0f);
        _ThrottleAudio->set_pitch(pitch);
      }
    } else {
      pitch = std::clamp(pitch - 2.0f * dt, 1.0f, 1.5f);
      if (_IdleAudio) _IdleAudio->set_volume(0.2f);
      if (_ThrottleAudio) {
        _ThrottleAudio->set_volume(0.5f);
        _ThrottleAudio->set_pitch(pitch);
      }
    }
    if (_SpeedBoostTimer > 0.0f) {
      _SpeedBoostTimer -= dt;
      if (_SpeedBoostTimer <= 0.0f) BoostOver();
    }
  }
  if (exhaustParticleEM) exhaustParticleEM->rate_over_time = accelerate ? 20.0f : 1.0f;
}

void Motorcycle_Controller::fixed_update() {
  if (!on_step.empty()) on_step.invoke(controls());
  if (!isControllable) return;
  const float step = time().fixed_delta();
  drive(step, _BoostAmount);
  lean(step);
  if (jump) do_jump();
  update_ground_state();
}

void Motorcycle_Controller::drive(float step, float boost) {
  if (!frontWheel || !rearWheel) return;
  // The throttle's limit compares speeds whichever way the wheel spins: a
  // wheel at or above it gets nothing.
  const float front_speed = glm::length(frontWheel->angular_velocity());
  const float rear_speed = glm::length(rearWheel->angular_velocity());
  if (accelerate) {
    const float limit = speed * boost;
    if (front_speed < limit) frontWheel->add_torque(Vec3(0, 0, -speed * boost * step), ForceMode::impulse);
    lock_rotation(rearWheel, false);
    const float k = frontGround ? 0.8f : 0.4f;
    if (rear_speed < limit) rearWheel->add_torque(Vec3(0, 0, -k * speed * boost * step), ForceMode::impulse);
  } else if (brake) {
    const float impulse = speed * boost * step * 0.5f;
    const float reverse_limit = speed * 0.5f * boost;
    brake_wheel(*frontWheel, impulse, reverse_limit);
    lock_rotation(rearWheel, false);
    brake_wheel(*rearWheel, impulse, reverse_limit);
  }
}

void Motorcycle_Controller::brake_wheel(engine::RigidBody& wheel, float impulse, float reverse_limit) {
  const Vec3 spin = wheel.angular_velocity();
  if (spin.z < 0.0f) {
    // Rolling forward, at any speed: the brake slows the wheel, down to a
    // standstill but not past it, and the ground drags the bike to a stop.
    wheel.add_torque(Vec3(0, 0, impulse), ForceMode::impulse);
    Vec3 after = wheel.angular_velocity();
    if (after.z > 0.0f) {
      after.z = 0.0f;
      wheel.set_angular_velocity(after);
    }
  } else if (glm::length(spin) < reverse_limit) {
    // At rest or rolling back slowly: the wheel is driven backwards, up to
    // half the speed limit.
    wheel.add_torque(Vec3(0, 0, impulse), ForceMode::impulse);
  }
}

void Motorcycle_Controller::lean(float step) {
  if (!body) return;
  if (inAir && inAirSpinDamping > 0.0f) {
    // In the air a spin settles once the lean is let go, and a held lean
    // builds up to a steady turn: a tap or two lines the bike up to land.
    body->add_torque(Vec3(0, 0, -inAirSpinDamping * body->angular_velocity().z));
  }
  if (left) {
    if (inAir) {
      body->add_torque(Vec3(0, 0, inAirRotationSpeed * step));
    } else {
      body->add_torque(Vec3(0, 0, groundedWeightFactor * step));
      // The wheelie lift grows with the square of the frame's speed and
      // pushes up under the front wheel.
      const Vec3 up = body->rotation() * Vec3(0, 1, 0);
      const Vec3 v = body->velocity();
      const Vec3 force = up * wheelieStrength * glm::dot(v, v) * step;
      const Vec3 front = frontWheel ? frontWheel->position() : body->position();
      body->add_force_at_position(force, Vec3(front.x, front.y - 0.5f, body->position().z));
    }
  } else if (right) {
    const float r = inAir ? inAirRotationSpeed : groundedWeightFactor;
    body->add_torque(Vec3(0, 0, -r * step));
  }
}

void Motorcycle_Controller::do_jump() {
  jump = false;
  // A hop needs the ground to push off: a press in the air is used up and
  // does nothing, so hammering the key cannot climb.
  if (!onGround || !body) return;
  // Everything of the bike leaves the ground together, at least at the
  // hop's speed; a bike already rising that fast gains nothing more.
  const float lift = kJumpSpeed - body->velocity().y;
  if (lift <= 0.0f) return;
  for (engine::RigidBody* part : object().get_components_in_children<engine::RigidBody>()) {
    if (!part->is_kinematic()) part->set_velocity(part->velocity() + Vec3(0, lift, 0));
  }
}

void Motorcycle_Controller::update_ground_state() {
  if (frontGround || rearGround) {
    if (!onGround) {
      onGround = true;
      on_ground_changed.invoke(true);
    }
    inAir = false;
  } else {
    if (onGround) {
      onGround = false;
      on_ground_changed.invoke(false);
    }
    inAir = true;
  }
}

void Motorcycle_Controller::Boost(float amount) {
  _SpeedBoostTimer = 2.0f;
  _BoostAmount = amount;
  if (frontWheel) frontWheel->set_max_angular_velocity(speed * amount);
  if (rearWheel) rearWheel->set_max_angular_velocity(speed * amount);
}

void Motorcycle_Controller::BoostOver() {
  _BoostAmount = 1.0f;
  if (frontWheel) frontWheel->set_max_angular_velocity(speed);
  if (rearWheel) rearWheel->set_max_angular_velocity(speed);
}

void Motorcycle_Controller::Crashed() {
  if (crashed) return;
  if (Instance) Instance->crash = true;
  if (CameraController::Instance) CameraController::Instance->_Target = nullptr;

  // The rider lets go: every live body of the ragdoll falls free, smoothly
  // drawn and swept against everything so that a fast throw cannot pass
  // through the ground.
  if (rider) {
    for (engine::RigidBody* part : rider->object().get_components_in_children<engine::RigidBody>()) {
      part->set_kinematic(false);
      part->set_constraints(engine::Constraints::none());
      part->set_interpolate(true);
      part->set_collision_detection(engine::CollisionDetection::continuous_dynamic);
    }
    if (body) {
      rider->set_velocity(body->velocity() * 5.0f);
      rider->set_angular_velocity(body->angular_velocity() * 5.0f);
    }
  }
  if (body) body->set_constraints(engine::Constraints::none());
  if (world().has_physics()) {
    world().physics().ignore_layer_collision(scene().layer("Ragdoll"), scene().layer("Motorcycle"), false);
  }
  isControllable = false;
  crashed = true;
  on_crashed.invoke();  // the game opens its crash flow
  lock_rotation(frontWheel, true);
  lock_rotation(rearWheel, true);
  mute();
}

void Motorcycle_Controller::UnFreezeWheels() {
  lock_rotation(frontWheel, false);
  lock_rotation(rearWheel, false);
  on_command.invoke(ride::BikeCommand::release_wheels);
}

void Motorcycle_Controller::bodyfreez() {
  mute();
  if (body) body->set_kinematic(true);
}

void Motorcycle_Controller::bodyfreezM1() {
  mute();
  if (body) {
    if (engine::Object* third = body->object().child(2)) third->set_active(false);
  }
}

void Motorcycle_Controller::hold_motion() {
  if (motion_held()) return;
  on_command.invoke(ride::BikeCommand::hold_motion);
  for (engine::RigidBody* part : object().get_components_in_children<engine::RigidBody>()) {
    held_.push_back({part, part->velocity(), part->angular_velocity(), part->is_kinematic()});
  }
  // Every body at once, so that no joint drags a free one while the rest
  // stand still; each is held where the physics has it (its drawn pose
  // trails that by up to a step), so the bike does not jump back.
  for (const HeldBody& h : held_) {
    if (!h.kinematic) {
      engine::Object& o = h.body->object();
      o.set_position(h.body->position());
      o.set_rotation(h.body->rotation());
    }
    h.body->set_kinematic(true);
  }
}

void Motorcycle_Controller::resume_motion() {
  if (motion_held()) on_command.invoke(ride::BikeCommand::resume_motion);
  for (const HeldBody& h : held_) {
    if (!h.body) continue;
    h.body->set_kinematic(h.kinematic);
    if (h.kinematic) continue;
    h.body->set_velocity(h.velocity);
    h.body->set_angular_velocity(h.spin);
  }
  held_.clear();
}

ride::BikeControls Motorcycle_Controller::controls() const {
  using ride::BikeControls;
  std::uint8_t bits = 0;
  if (accelerate) bits |= BikeControls::kAccelerate;
  if (brake) bits |= BikeControls::kBrake;
  if (left) bits |= BikeControls::kLeft;
  if (right) bits |= BikeControls::kRight;
  if (jump) bits |= BikeControls::kJump;
  return BikeControls{bits};
}

void Motorcycle_Controller::set_controls(ride::BikeControls c) {
  using ride::BikeControls;
  accelerate = c.has(BikeControls::kAccelerate);
  brake = c.has(BikeControls::kBrake);
  left = c.has(BikeControls::kLeft);
  right = c.has(BikeControls::kRight);
  jump = c.has(BikeControls::kJump);
  leftORright = left || right;
}

void Motorcycle_Controller::apply(ride::BikeCommand command) {
  switch (command) {
    case ride::BikeCommand::release_wheels: UnFreezeWheels(); break;
    case ride::BikeCommand::hold_motion: hold_motion(); break;
    case ride::BikeCommand::resume_motion: resume_motion(); break;
  }
}

void Motorcycle_Controller::mute() {
  if (_IdleAudio) _IdleAudio->set_volume(0.0f);
  if (_ThrottleAudio) _ThrottleAudio->set_volume(0.0f);
}

void Motorcycle_Controller::lock_rotation(const engine::Ref<engine::RigidBody>& wheel, bool locked) {
  if (!wheel) return;
  engine::Constraints c = wheel->constraints();
  c.freeze_rotation_x = c.freeze_rotation_y = c.freeze_rotation_z = locked;
  wheel->set_constraints(c);
}
