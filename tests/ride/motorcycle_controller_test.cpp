// The bike's controller on the real bike template: the drive, lean, wheelie
// and jump rules step by step, the crash, the boost, the engine sound and
// the exhaust.
#include "ride/motorcycle_controller.h"

#include "content/bike.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "ride/camera_controller.h"
#include "ride/send_collision_to_parent.h"
#include "support/headless_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using engine::Object;
using engine::RigidBody;
using engine::Vec3;

namespace {

engine::WorldConfig one_step_frames() {
  engine::WorldConfig config;
  config.frame_time = engine::Time::kFixedStep;  // one physics step and one update a frame
  return config;
}

// A bike in a headless world, after its first frame (its start-up has run:
// the wheels are locked). In the air it has no ground and, if asked, no
// gravity either, so each step shows the controller's own pushes.
struct Rig {
  testing_support::HeadlessWorld world{one_step_frames()};
  Motorcycle_Controller* bike = nullptr;

  explicit Rig(bool on_ground, bool gravity = true) {
    engine::Scene& scene = world->scene();
    if (!gravity) world->physics().set_gravity({0, 0, 0});
    if (on_ground) {
      // A triangle mesh, as a level's ground is built.
      Object& ground = scene.create("ground");
      ground.set_tag("Ground");
      auto& surface = ground.add_component<engine::MeshCollider>();
      surface.mesh = engine::meshes::extrude({{-200, -2}, {200, -2}, {200, 0}, {-200, 0}}, 6.0f);
      surface.friction = 1.0f;
    }
    Object& camera = scene.create("PlayerCamera");
    camera.add_component<CameraController>();
    scene.instantiate(content::bike_template(), {0, on_ground ? 0.0f : 50.0f, 0}, engine::identity_rotation());
    bike = Motorcycle_Controller::Instance.get();
    world.frames(1);
  }
  void steps(int n) { world.frames(n); }
  std::vector<RigidBody*> machine() const {
    return {bike->body.get(), bike->frontFork.get(), bike->frontWheel.get(), bike->rearFork.get(),
            bike->rearWheel.get()};
  }
  Vec3 momentum() const {
    Vec3 p(0.0f);
    for (RigidBody* b : machine()) p += b->velocity() * b->mass;
    return p;
  }
  void set_velocity(Vec3 v) {
    for (RigidBody* b : machine()) b->set_velocity(v);
  }
};

bool rotation_locked(const RigidBody& b) {
  const engine::Constraints& c = b.constraints();
  return c.freeze_rotation_x && c.freeze_rotation_y && c.freeze_rotation_z;
}

TEST(MotorcycleController, BeforeGoTheFrontWheelStaysLockedAndTheFirstStepFreesTheRear) {
  Rig rig(true);
  ASSERT_TRUE(rotation_locked(*rig.bike->frontWheel));
  ASSERT_TRUE(rotation_locked(*rig.bike->rearWheel));
  rig.bike->accelerate = true;
  rig.steps(1);
  EXPECT_TRUE(rotation_locked(*rig.bike->frontWheel));
  EXPECT_EQ(rig.bike->frontWheel->angular_velocity(), Vec3(0.0f));
  EXPECT_FALSE(rotation_locked(*rig.bike->rearWheel));
  EXPECT_LT(rig.bike->rearWheel->angular_velocity().z, -10.0f) << "it rolls the bike forward";

  rig.bike->UnFreezeWheels();  // "GO"
  rig.steps(1);
  EXPECT_LT(rig.bike->frontWheel->angular_velocity().z, -10.0f);
}

TEST(MotorcycleController, TheRearImpulseHalvesWhileTheFrontWheelIsOffTheGround) {
  auto rear_spin_after_one_step = [](bool front_down) {
    Rig rig(false, false);
    rig.bike->UnFreezeWheels();
    rig.bike->frontGround = front_down;
    rig.bike->accelerate = true;
    rig.steps(1);
    return rig.bike->rearWheel->angular_velocity().z;
  };
  const float down = rear_spin_after_one_step(true);
  const float up = rear_spin_after_one_step(false);
  EXPECT_LT(up, 0.0f);
  EXPECT_NEAR(down / up, 0.8f / 0.4f, 1e-3f);
}

TEST(MotorcycleController, TheBrakeStopsAForwardWheelAtAnySpeedAndAtRestDrivesItBackwards) {
  Rig rig(false, false);
  rig.bike->UnFreezeWheels();
  rig.steps(1);
  rig.bike->brake = true;
  // Rolling forward well above half the limit of 60 rad/s: slowed at once,
  // and a slow one is stopped, never turned backwards by the same push.
  for (const float spin : {-59.0f, -35.0f, -5.0f}) {
    SCOPED_TRACE(spin);
    rig.bike->rearWheel->set_angular_velocity({0, 0, spin});
    rig.bike->frontWheel->set_angular_velocity({0, 0, spin});
    rig.steps(1);
    for (RigidBody* wheel : {rig.bike->frontWheel.get(), rig.bike->rearWheel.get()}) {
      EXPECT_GE(wheel->angular_velocity().z, std::min(spin + 20.0f, 0.0f)) << wheel->object().name();
      EXPECT_LE(wheel->angular_velocity().z, 0.0f) << wheel->object().name();
    }
  }

  // At rest the brake turns both wheels backwards, until they pass half the limit.
  rig.bike->rearWheel->set_angular_velocity({0, 0, 0});
  rig.bike->frontWheel->set_angular_velocity({0, 0, 0});
  rig.steps(1);
  EXPECT_GT(rig.bike->frontWheel->angular_velocity().z, 0.0f);
  EXPECT_GT(rig.bike->rearWheel->angular_velocity().z, 0.4f * rig.bike->speed);
  for (int i = 0; i < 3 && rig.bike->rearWheel->angular_velocity().z < 0.5f * rig.bike->speed; ++i) rig.steps(1);
  const float past_half = rig.bike->rearWheel->angular_velocity().z;
  ASSERT_GE(past_half, 0.5f * rig.bike->speed);
  rig.steps(10);
  EXPECT_LE(rig.bike->rearWheel->angular_velocity().z, past_half) << "no more pushes once past half the limit";
}

// On flat ground at riding speed the brake stops the bike in about two
// seconds; letting go of the throttle slows it too, more gently.
TEST(MotorcycleController, OnTheFlatTheBrakeStopsTheBikeFromRidingSpeedAndCoastingSlowsIt) {
  auto speed_after = [](bool brake, double seconds) {
    Rig rig(true);
    rig.bike->UnFreezeWheels();
    for (int i = 0; i < 250; ++i) {  // five seconds of throttle
      rig.bike->accelerate = true;
      rig.steps(1);
    }
    const float riding = rig.bike->body->velocity().x;
    EXPECT_GT(riding, 18.0f);
    rig.bike->accelerate = false;
    for (int i = 0; i < static_cast<int>(seconds / 0.02); ++i) {
      rig.bike->brake = brake;
      rig.steps(1);
    }
    EXPECT_FALSE(rig.bike->crashed);
    return std::pair(riding, rig.bike->body->velocity().x);
  };
  const auto [riding, braked] = speed_after(true, 2.2);
  EXPECT_LT(braked, 1.0f) << "stopped";
  const auto [riding_too, coasted] = speed_after(false, 2.0);
  EXPECT_LT(coasted, riding_too - 2.0f) << "engine braking and rolling resistance";
  EXPECT_GT(coasted, riding_too - 5.0f) << "gently";
}

TEST(MotorcycleController, TheWheelieLiftIsZeroAtRestAndGrowsWithTheSquareOfTheSpeed) {
  // Leaning back on the ground: the frame's torque does not move the bike
  // as a whole, the lift does, by its impulse u * strength * v^2 * step * dt.
  for (const float v : {0.0f, 5.0f, 10.0f}) {
    SCOPED_TRACE(v);
    Rig rig(false, false);
    rig.set_velocity({v, 0, 0});
    rig.bike->inAir = false;
    rig.bike->frontGround = true;
    rig.bike->left = true;
    const Vec3 before = rig.momentum();
    rig.steps(1);
    const Vec3 change = rig.momentum() - before;
    const float expected = rig.bike->wheelieStrength * v * v * 0.02f * 0.02f;
    EXPECT_NEAR(change.y, expected, 1e-4f + 0.01f * expected);
    EXPECT_NEAR(change.x, 0.0f, 1e-4f + 0.01f * expected);
    EXPECT_GT(rig.bike->body->angular_velocity().z, 0.0f) << "the nose comes up";
  }
}

TEST(MotorcycleController, AccelerateBeatsBrakeAndLeaningBackBeatsLeaningForward) {
  auto spins = [](bool brake_too, bool forward_too) {
    Rig rig(true);
    rig.bike->UnFreezeWheels();
    std::vector<float> out;
    for (int i = 0; i < 20; ++i) {
      rig.bike->accelerate = true;
      rig.bike->brake = brake_too;
      rig.bike->left = true;
      rig.bike->right = forward_too;
      rig.steps(1);
    }
    for (RigidBody* b : rig.machine()) {
      const Vec3 w = b->angular_velocity();
      out.insert(out.end(), {w.x, w.y, w.z});
    }
    return out;
  };
  const auto alone = spins(false, false);
  const auto both = spins(true, true);
  ASSERT_EQ(alone.size(), both.size());
  EXPECT_EQ(std::memcmp(alone.data(), both.data(), alone.size() * sizeof(float)), 0);
}

TEST(MotorcycleController, AJumpIsAHopOffTheGroundAndNothingInTheAir) {
  {
    Rig rig(true);
    rig.steps(30);  // settled on its wheels
    ASSERT_TRUE(rig.bike->onGround);
    rig.bike->jump = true;
    rig.steps(1);
    EXPECT_FALSE(rig.bike->jump) << "used up";
    EXPECT_NEAR(rig.bike->body->velocity().y, Motorcycle_Controller::kJumpSpeed, 0.3f);
    for (RigidBody* part : rig.machine()) EXPECT_GT(part->velocity().y, 2.5f) << "all of it: " << part->object().name();
    // Pressed again while rising (the wheels may still touch for a step):
    // nothing is added to a bike already rising at the hop's speed.
    rig.bike->jump = true;
    rig.steps(1);
    EXPECT_LT(rig.bike->body->velocity().y, Motorcycle_Controller::kJumpSpeed);
  }

  // In the air a press is used up and changes nothing.
  Rig air(false, false);
  air.steps(2);  // the wheels met the frame as the bike appeared
  ASSERT_TRUE(air.bike->inAir);
  const Vec3 before = air.momentum();
  air.bike->jump = true;
  air.steps(1);
  EXPECT_FALSE(air.bike->jump);
  EXPECT_NEAR(glm::length(air.momentum() - before), 0.0f, 1e-4f);
}

// The hop is a jump a player sees, and pressing the key faster does not
// take the bike higher.
TEST(MotorcycleController, OnePressClearsHalfAMetreAndHammeringTheKeyDoesNotClimb) {
  auto highest = [](int every_frames) {
    Rig rig(true);
    rig.bike->UnFreezeWheels();
    float top = 0.0f;
    for (int i = 0; i < 300; ++i) {  // four seconds of throttle, then two of pressing
      rig.bike->accelerate = true;
      if (i >= 200 && (every_frames > 0 ? (i - 200) % every_frames == 0 : i == 200)) rig.bike->jump = true;
      rig.steps(1);
      const float wheels = std::min(rig.bike->frontWheel->position().y, rig.bike->rearWheel->position().y);
      if (i >= 200) top = std::max(top, wheels - 0.33f);
    }
    EXPECT_FALSE(rig.bike->crashed);
    return top;
  };
  const float once = highest(0);
  EXPECT_GT(once, 0.5f);
  EXPECT_LT(highest(2), once + 0.25f) << "25 presses a second";
}

// In the air a spin dies away once the lean is let go, by the template's
// damping; a controller without it (the default) keeps spinning.
TEST(MotorcycleController, InTheAirASpinSettlesOnlyWithTheTemplatesDamping) {
  auto share_left_after_half_a_second = [](std::optional<float> damping) {
    Rig rig(false, false);
    if (damping) rig.bike->inAirSpinDamping = *damping;
    rig.steps(1);
    rig.bike->left = true;  // a short lean back
    rig.steps(10);
    rig.bike->left = false;
    const float released = rig.bike->body->angular_velocity().z;
    EXPECT_GT(released, 0.5f);
    rig.steps(25);
    return rig.bike->body->angular_velocity().z / released;
  };
  EXPECT_EQ(Motorcycle_Controller().inAirSpinDamping, 0.0f);
  EXPECT_GT(share_left_after_half_a_second(0.0f), 0.9f);
  EXPECT_LT(share_left_after_half_a_second(std::nullopt), 0.35f) << "the template's";
}

// A wheel on the seam of two pieces of ground touches both: it stays on
// the ground as it rolls off the first, and a piece that goes away under it
// (destroyed: no contact end is reported) stops counting at once.
TEST(MotorcycleController, AWheelOnTwoSurfacesIsOnTheGroundWhileItTouchesEither) {
  testing_support::HeadlessWorld world{one_step_frames()};
  engine::Scene& scene = world->scene();
  auto piece = [&](const char* name, float x0, float x1) -> Object& {
    Object& o = scene.create(name);
    o.set_tag("Ground");
    auto& surface = o.add_component<engine::MeshCollider>();
    surface.mesh = engine::meshes::extrude({{x0, -2}, {x1, -2}, {x1, 0}, {x0, 0}}, 6.0f);
    surface.friction = 1.0f;
    return o;
  };
  piece("near", -20, 10);
  Object& far = piece("far", 10, 60);
  scene.create("PlayerCamera").add_component<CameraController>();
  scene.instantiate(content::bike_template(), {4, 0, 0}, engine::identity_rotation());
  Motorcycle_Controller& bike = *Motorcycle_Controller::Instance;
  world.frames(30);
  bike.UnFreezeWheels();
  auto* front = bike.frontWheel->object().get_component<SendCollisionToParent>();
  auto* rear = bike.rearWheel->object().get_component<SendCollisionToParent>();
  // Rolling at walking pace across the seam at x = 10, both wheels down
  // (watched from 2 m before it: the first jab of throttle from rest may
  // lift the rear wheel for a step).
  int both_pieces = 0;
  int said_in_the_air = 0;
  for (int i = 0; i < 400 && bike.body->position().x < 14.0f; ++i) {
    bike.accelerate = bike.body->velocity().x < 2.0f;
    world.frames(1);
    if (front->contacts() > 1 || rear->contacts() > 1) ++both_pieces;
    const bool near_the_seam = bike.body->position().x > 8.0f;
    if (near_the_seam && (!bike.frontGround || !bike.rearGround || bike.inAir)) ++said_in_the_air;
  }
  ASSERT_GT(bike.body->position().x, 14.0f) << "it rolled over the seam";
  EXPECT_GT(both_pieces, 0) << "a wheel touched both pieces";
  EXPECT_EQ(said_in_the_air, 0);

  // The piece under both wheels is taken away: no exit comes, the count goes.
  ASSERT_EQ(front->contacts(), 1u);
  scene.destroy(far);
  world.frames(2);
  EXPECT_EQ(front->contacts(), 0u);
  EXPECT_FALSE(bike.frontGround);
  EXPECT_FALSE(bike.rearGround);
}

TEST(MotorcycleController, ACrashThrowsTheRiderOffOnce) {
  Rig rig(false, false);
  Motorcycle_Controller& bike = *rig.bike;
  ASSERT_TRUE(CameraController::Instance);
  EXPECT_EQ(CameraController::Instance->_Target.get(), &bike.body->object());
  engine::World& world = rig.world.world();
  const int ragdoll = world.scene().layer("Ragdoll");
  const int motorcycle = world.scene().layer("Motorcycle");
  ASSERT_TRUE(world.physics().layer_collision_ignored(ragdoll, motorcycle));
  const auto limbs = bike.rider->object().get_components_in_children<RigidBody>();
  ASSERT_GE(limbs.size(), 8u);
  for (RigidBody* limb : limbs) ASSERT_TRUE(limb->is_kinematic());

  bike.body->set_velocity({4, 1, 0});
  bike.body->set_angular_velocity({0, 0, 0.5f});
  bike.Crashed();
  EXPECT_TRUE(bike.crash);
  EXPECT_TRUE(bike.crashed);
  EXPECT_FALSE(bike.isControllable);
  EXPECT_FALSE(CameraController::Instance->_Target) << "the camera stops following";
  EXPECT_FALSE(world.physics().layer_collision_ignored(ragdoll, motorcycle)) << "the rider hits the bike";
  EXPECT_EQ(bike.body->constraints(), engine::Constraints::none());
  EXPECT_TRUE(rotation_locked(*bike.frontWheel));
  EXPECT_TRUE(rotation_locked(*bike.rearWheel));
  EXPECT_EQ(bike._IdleAudio->volume(), 0.0f);
  EXPECT_EQ(bike._ThrottleAudio->volume(), 0.0f);
  for (RigidBody* limb : limbs) {
    EXPECT_FALSE(limb->is_kinematic()) << limb->object().name();
    EXPECT_TRUE(limb->interpolate());
    EXPECT_EQ(limb->collision_detection(), engine::CollisionDetection::continuous_dynamic);
  }
  EXPECT_NEAR(glm::length(bike.rider->velocity() - Vec3(20, 5, 0)), 0.0f, 1e-3f);
  EXPECT_NEAR(bike.rider->angular_velocity().z, 2.5f, 1e-3f);

  // A second crash report changes nothing.
  bike.body->set_velocity({-3, 0, 0});
  const Vec3 thrown = bike.rider->velocity();
  bike.Crashed();
  EXPECT_EQ(bike.rider->velocity(), thrown);
}

TEST(MotorcycleController, SignalsItsCrashOnceAndItsGroundStateOnlyWhenItChanges) {
  Rig rig(false, false);
  Motorcycle_Controller& bike = *rig.bike;
  bike.UnFreezeWheels();
  // The wheels' ground flags are the test's: their contact reporters are off.
  for (auto* reporter : bike.object().get_components_in_children<SendCollisionToParent>(true)) {
    reporter->set_enabled(false);
  }
  std::vector<std::string> heard;
  bike.on_ground_changed.add([&](bool on) { heard.push_back(on ? "landed" : "took off"); });
  bike.on_crashed.add([&] {
    // The game hears of the crash with the rider already thrown and the
    // wheels still free.
    heard.push_back(std::string("crashed") + (bike.crashed && !bike.rider->is_kinematic() ? " thrown" : "") +
                    (rotation_locked(*bike.rearWheel) ? " locked" : " free"));
  });

  rig.steps(3);
  bike.rearGround = true;
  rig.steps(3);
  bike.frontGround = true;
  rig.steps(1);
  bike.rearGround = bike.frontGround = false;
  rig.steps(2);
  bike.Crashed();
  bike.Crashed();
  bike.rearGround = true;
  rig.steps(2);  // no ground state once the ride is over
  EXPECT_EQ(heard, (std::vector<std::string>{"landed", "took off", "crashed thrown free"}));
}

TEST(MotorcycleController, ABoostRaisesTheLimitsForTwoSecondsAndACrashKeepsThem) {
  Rig rig(true);
  Motorcycle_Controller& bike = *rig.bike;
  bike.Boost(2.0f);
  EXPECT_FLOAT_EQ(bike.frontWheel->max_angular_velocity(), 120.0f);
  EXPECT_FLOAT_EQ(bike.rearWheel->max_angular_velocity(), 120.0f);
  rig.world.seconds(1.9);
  EXPECT_FLOAT_EQ(bike._BoostAmount, 2.0f);
  rig.world.seconds(0.2);
  EXPECT_FLOAT_EQ(bike._BoostAmount, 1.0f);
  EXPECT_FLOAT_EQ(bike.rearWheel->max_angular_velocity(), 60.0f);

  bike.Boost(2.0f);
  bike.Crashed();
  rig.world.seconds(3.0);
  EXPECT_FLOAT_EQ(bike._BoostAmount, 2.0f) << "the boost clock stops with the ride";
  EXPECT_FLOAT_EQ(bike.rearWheel->max_angular_velocity(), 120.0f);

  // The next ride's bike starts plain.
  engine::Scene& scene = rig.world->scene();
  scene.destroy(bike.object());
  scene.instantiate(content::bike_template(), {20, 0, 0}, engine::identity_rotation());
  rig.steps(1);
  ASSERT_TRUE(Motorcycle_Controller::Instance);
  EXPECT_FLOAT_EQ(Motorcycle_Controller::Instance->_BoostAmount, 1.0f);
  EXPECT_FLOAT_EQ(Motorcycle_Controller::Instance->rearWheel->max_angular_velocity(), 60.0f);
}

TEST(MotorcycleController, EngineSoundAndExhaustFollowTheThrottleAndIgnoreControlsOnceNotControllable) {
  Rig rig(true);
  Motorcycle_Controller& bike = *rig.bike;
  bike.UnFreezeWheels();
  ASSERT_TRUE(bike.exhaustParticleEM);
  for (int i = 0; i < 30; ++i) {
    bike.accelerate = true;
    rig.steps(1);
  }
  EXPECT_EQ(bike.exhaustParticleEM->rate_over_time, 20.0f);
  EXPECT_EQ(bike._IdleAudio->volume(), 0.0f);
  EXPECT_EQ(bike._ThrottleAudio->volume(), 1.0f);
  EXPECT_FLOAT_EQ(bike.pitch, 1.5f) << "the spinning rear wheel drives it to the top";
  EXPECT_FLOAT_EQ(bike._ThrottleAudio->pitch(), 1.5f);

  bike.accelerate = false;
  rig.steps(5);
  EXPECT_EQ(bike.exhaustParticleEM->rate_over_time, 1.0f);
  EXPECT_FLOAT_EQ(bike._IdleAudio->volume(), 0.2f);
  EXPECT_FLOAT_EQ(bike._ThrottleAudio->volume(), 0.5f);
  EXPECT_NEAR(bike.pitch, 1.5f - 5 * 2.0f * 0.02f, 1e-4f) << "it falls by twice the frame time";

  // Past the finish: held controls are dropped every frame and drive nothing.
  bike.isControllable = false;
  const Vec3 rolling = bike.rearWheel->angular_velocity();
  bike.accelerate = bike.left = true;
  rig.steps(1);
  EXPECT_FALSE(bike.accelerate);
  EXPECT_FALSE(bike.left);
  EXPECT_EQ(bike.exhaustParticleEM->rate_over_time, 1.0f);
  ASSERT_GT(rolling.z, -0.8f * bike.speed) << "rolling well below the limit, where the drive would push";
  EXPECT_GE(bike.rearWheel->angular_velocity().z, rolling.z - 5.0f) << "no drive while not controllable";
}

TEST(MotorcycleController, TheTemplateHasThePartsTheGameFindsByName) {
  Rig rig(true);
  engine::Scene& scene = rig.world->scene();
  Object* bike = scene.find("MotoCS(Clone)");
  ASSERT_NE(bike, nullptr);
  EXPECT_EQ(bike->get_component<Motorcycle_Controller>(), rig.bike);
  Object* frame = scene.find("MotoCS(Clone)/body");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(&rig.bike->body->object(), frame);
  ASSERT_GE(frame->child_count(), 3u);
  EXPECT_EQ(frame->child(2), &rig.bike->rider->object()) << "the third child is the rider";
  Object* parachute = scene.find("MotoCS(Clone)/body/ParachuteMan");
  ASSERT_NE(parachute, nullptr);
  EXPECT_FALSE(parachute->active_self());
  EXPECT_EQ(frame->layer(), scene.layer("Motorcycle"));
  EXPECT_EQ(rig.bike->rider->object().layer(), scene.layer("Ragdoll"));
  for (const char* name : {"exhaustParticle", "IdleAudio", "ThrottleAudio", "frontFork", "frontWheel", "rearFork",
                           "rearWheel", "RiderTrigger"}) {
    EXPECT_NE(bike->find_child(name) ? bike->find_child(name) : scene.find(name), nullptr) << name;
  }
  const auto* sensor = scene.find("RiderTrigger")->get_component<engine::Collider>();
  ASSERT_NE(sensor, nullptr);
  EXPECT_TRUE(sensor->is_trigger);
  EXPECT_TRUE(rig.bike->_IdleAudio->is_playing() && rig.bike->_IdleAudio->loop);
  EXPECT_TRUE(rig.bike->_ThrottleAudio->is_playing() && rig.bike->_ThrottleAudio->loop);
}

TEST(MotorcycleController, TheFinishFreezesMuteTheEngine) {
  {
    Rig rig(true);  // modes 2 and 3: the bike stops where it is
    rig.bike->bodyfreez();
    EXPECT_EQ(rig.bike->_IdleAudio->volume(), 0.0f);
    EXPECT_EQ(rig.bike->_ThrottleAudio->volume(), 0.0f);
    EXPECT_TRUE(rig.bike->body->is_kinematic());
    const Vec3 held = rig.bike->body->position();
    rig.steps(30);
    EXPECT_EQ(rig.bike->body->position(), held);
  }
  {
    Rig rig(true);  // mode 1: the rider gives way to the parachute
    rig.bike->bodyfreezM1();
    EXPECT_EQ(rig.bike->_ThrottleAudio->volume(), 0.0f);
    EXPECT_FALSE(rig.bike->rider->object().active_self());
    EXPECT_FALSE(rig.bike->body->is_kinematic());
    rig.steps(5);
    EXPECT_FALSE(rig.bike->rider->is_active_and_enabled()) << "its bodies left the simulation with it";
    EXPECT_EQ(rig.bike->rider->velocity(), Vec3(0.0f));
  }
}

}  // namespace
