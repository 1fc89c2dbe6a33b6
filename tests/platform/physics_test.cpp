// The physics semantics the game relies on, on the Bullet world: contacts
// and triggers reported once per pair to both sides, layers and ignored
// pairs, locks, impulses, the speed cap, kinematic bodies, teleports, joints,
// ray casts and repeatable results.
#include "platform/physics.h"

#include "platform/world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using engine::BoxCollider;
using engine::Collider;
using engine::Collision;
using engine::ForceMode;
using engine::Object;
using engine::RigidBody;
using engine::SphereCollider;
using engine::Vec3;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Writes every contact hook into a shared list: "who what other".
class ContactLog : public engine::Component {
 public:
  explicit ContactLog(std::vector<std::string>& events) : events_(events) {}
  void on_collision_enter(const Collision& c) override {
    add("enter", c);
    last = c;
    last_own = c.this_collider ? c.this_collider->object().name() : "";
  }
  void on_collision_exit(const Collision& c) override { add("exit", c); }
  void on_trigger_enter(Collider& other) override {
    events_.push_back(object().name() + " trigger " + other.object().name());
  }

  Collision last;
  std::string last_own;

 private:
  void add(const char* what, const Collision& c) {
    events_.push_back(object().name() + " " + what + " " + c.object->name());
  }
  std::vector<std::string>& events_;
};

engine::WorldConfig one_step_frames() {
  engine::WorldConfig config;
  config.frame_time = engine::Time::kFixedStep;  // exactly one physics step a frame
  return config;
}

struct PhysicsTest : testing::Test {
  std::vector<std::string> events;  // outlives the world
  engine::World world{one_step_frames()};
  engine::PhysicsWorld& physics;
  engine::Scene& scene = world.scene();

  PhysicsTest() : physics(install(world)) { world.log().set_echo(false); }
  static engine::PhysicsWorld& install(engine::World& w) {
    return w.install_service<engine::PhysicsWorld>(engine::make_bullet_physics(w));
  }

  // A box; mass 0 makes it static.
  Object& box(const std::string& name, Vec3 position, Vec3 size, float mass = 0.0f, Object* parent = nullptr) {
    Object& o = scene.create(name, parent);
    o.set_position(position);
    if (mass > 0.0f) o.add_component<RigidBody>().mass = mass;
    o.add_component<BoxCollider>().size = size;
    return o;
  }
  Object& ball(const std::string& name, Vec3 position, float radius, float mass = 1.0f) {
    Object& o = scene.create(name);
    o.set_position(position);
    o.add_component<RigidBody>().mass = mass;
    o.add_component<SphereCollider>().radius = radius;
    return o;
  }
  ContactLog& log(Object& o) { return o.add_component<ContactLog>(events); }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.run_frame();
  }
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(events);
    return out;
  }
};

TEST_F(PhysicsTest, ContactBeginsAndEndsOncePerPairOnBothSides) {
  Object& ground = box("ground", {0, -0.5f, 0}, {20, 1, 20});
  Object& crate = box("crate", {0, 1.0f, 0}, {1, 1, 1}, 2.0f);
  log(ground);
  ContactLog& crate_log = log(crate);

  steps(100);  // falls, lands, settles
  // Both sides hear of it once, the collider registered first first.
  EXPECT_THAT(take(), ElementsAre("ground enter crate", "crate enter ground"));
  EXPECT_NEAR(crate.position().y, 0.5f, 0.02f);
  EXPECT_NEAR(crate_log.last.normal.y, 1.0f, 1e-3f) << "the normal points from the ground towards the crate";
  EXPECT_NEAR(crate_log.last.point.y, 0.0f, 0.05f);
  EXPECT_EQ(crate_log.last.this_collider, crate.get_component<Collider>());

  crate.set_position({0, 3.0f, 0});  // lifted away by code
  steps(1);
  EXPECT_THAT(take(), ElementsAre("ground exit crate", "crate exit ground"));
  steps(100);
  EXPECT_THAT(take(), ElementsAre("ground enter crate", "crate enter ground"));
}

TEST_F(PhysicsTest, ExitsOfAStepComeBeforeItsEntries) {
  // A ball rolls off one slab onto the next in a single step: the flag a
  // wheel keeps from these calls must end up set.
  box("left", {-1.0f, -0.5f, 0}, {2, 1, 4});
  box("right", {1.6f, -0.5f, 0}, {2, 1, 4});
  Object& b = ball("ball", {-0.5f, 0.2f, 0}, 0.2f);
  log(b);
  steps(30);
  EXPECT_THAT(take(), ElementsAre("ball enter left"));
  b.set_position({2.0f, 0.2f, 0});
  steps(1);
  EXPECT_THAT(take(), ElementsAre("ball exit left", "ball enter right"));
}

TEST_F(PhysicsTest, TriggerReportsEntryOnceToBothSides) {
  Object& gate = box("gate", {0, 2, 0}, {4, 1, 4});
  gate.get_component<BoxCollider>()->is_trigger = true;
  log(gate);
  Object& b = ball("ball", {0, 5, 0}, 0.25f);
  log(b);
  box("ground", {0, -0.5f, 0}, {20, 1, 20});

  steps(150);  // through the gate (several steps inside it) and onto the ground
  EXPECT_THAT(take(), ElementsAre("gate trigger ball", "ball trigger gate", "ball enter ground"));
  EXPECT_NEAR(b.position().y, 0.25f, 0.02f) << "a trigger does not stop anything";

  b.set_position({0, 2, 0});  // dropped into it again
  steps(5);
  EXPECT_THAT(take(), ElementsAre("ball exit ground", "gate trigger ball", "ball trigger gate"));
}

TEST_F(PhysicsTest, StaticTriggerFollowsItsObjectWhenCodeMovesIt) {
  // A finish arch put in place after the course was built: the zone under
  // it goes along, and a ball dropped through the new place meets it.
  Object& arch = scene.create("arch");
  arch.set_position({10, 0, 0});
  Object& gate = box("gate", {10, 2, 0}, {4, 1, 4}, 0.0f, &arch);
  gate.get_component<BoxCollider>()->is_trigger = true;
  log(gate);
  box("ground", {0, -0.5f, 0}, {40, 1, 20});
  steps(1);
  arch.set_position({0, 0, 0});
  ball("ball", {0, 5, 0}, 0.25f);
  steps(100);
  EXPECT_THAT(take(), ElementsAre("gate trigger ball"));
}

TEST_F(PhysicsTest, TriggerRidingOnAKinematicBodyMeetsAStaticTrigger) {
  // The rider's own trigger, carried by the bike, crossing the finish line.
  Object& finish = box("finish", {5, 1, 0}, {1, 4, 4});
  finish.get_component<BoxCollider>()->is_trigger = true;
  log(finish);
  Object& rider = scene.create("rider");
  rider.add_component<RigidBody>().set_kinematic(true);
  Object& sensor = box("sensor", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, 0.0f, &rider);
  sensor.get_component<BoxCollider>()->is_trigger = true;
  log(sensor);

  for (int i = 0; i < 60; ++i) {
    rider.set_position({0.2f * static_cast<float>(i), 0, 0});
    steps(1);
  }
  EXPECT_THAT(take(), ElementsAre("finish trigger sensor", "sensor trigger finish"));
}

TEST_F(PhysicsTest, ChildColliderReportsToItsObjectAndTheBodysObject) {
  Object& ground = box("ground", {0, -0.5f, 0}, {20, 1, 20});
  Object& bike = scene.create("bike");
  bike.set_position({0, 0.25f, 0});
  bike.add_component<RigidBody>().mass = 3.0f;
  Object& wheel = box("wheel", {0.5f, 0.25f, 0}, {0.4f, 0.4f, 0.4f}, 0.0f, &bike);
  box("tail", {-0.5f, 0.25f, 0}, {0.4f, 0.4f, 0.4f}, 0.0f, &bike);
  log(ground);
  ContactLog& bike_log = log(bike);
  log(wheel);

  steps(100);
  // The ground meets each child collider; the body's object hears of both,
  // the wheel's own object only of its own.
  EXPECT_THAT(take(), ElementsAre("ground enter wheel", "wheel enter ground", "bike enter ground", "ground enter tail",
                                  "bike enter ground"));
  EXPECT_EQ(bike_log.last_own, "tail");
  EXPECT_EQ(bike.get_component<RigidBody>(), wheel.get_component<Collider>()->attached_body());
}

TEST_F(PhysicsTest, LayersAndIgnoredPairsLetThingsPassThrough) {
  const int ghosts = scene.layer("Ghosts");
  struct Case {
    const char* name;
    bool ignore_layers;
    bool ignore_pair;
    bool falls_through;
  };
  for (const Case& c : {Case{"colliding", false, false, false}, Case{"layers ignored", true, false, true},
                        Case{"pair ignored", false, true, true}}) {
    SCOPED_TRACE(c.name);
    engine::World w(one_step_frames());
    w.log().set_echo(false);
    engine::PhysicsWorld& p = install(w);
    Object& ground = w.scene().create("ground");
    ground.set_position({0, -0.5f, 0});
    auto& ground_box = ground.add_component<BoxCollider>();
    ground_box.size = {20, 1, 20};
    Object& b = w.scene().create("ball");
    b.set_layer(ghosts);
    b.set_position({0, 1, 0});
    b.add_component<RigidBody>();
    auto& sphere = b.add_component<SphereCollider>();
    sphere.radius = 0.25f;
    if (c.ignore_layers) p.ignore_layer_collision(0, ghosts);
    if (c.ignore_pair) p.ignore_collision(sphere, ground_box);
    for (int i = 0; i < 60; ++i) w.run_frame();
    EXPECT_EQ(b.position().y < -1.0f, c.falls_through) << b.position().y;
  }
}

TEST_F(PhysicsTest, SwitchingLayersAffectsPairsThatAlreadyOverlap) {
  const int ghosts = scene.layer("Ghosts");
  box("ground", {0, -0.5f, 0}, {20, 1, 20});
  Object& b = ball("ball", {0, 0.25f, 0}, 0.25f);
  b.set_layer(ghosts);
  log(b);
  steps(20);
  EXPECT_THAT(take(), ElementsAre("ball enter ground"));

  physics.ignore_layer_collision(0, ghosts, true);  // it rests on the ground now
  steps(30);
  EXPECT_LT(b.position().y, -0.5f) << "the resting pair must be dropped";

  // Half sunk in a thick floor, it is caught again once the layers meet.
  box("floor", {0, -3.0f, 0}, {20, 2, 20});
  b.set_position({0, -2.2f, 0});
  b.get_component<RigidBody>()->set_velocity({0, 0, 0});
  steps(1);
  physics.ignore_layer_collision(0, ghosts, false);
  take();
  steps(30);
  EXPECT_THAT(take(), testing::Contains("ball enter floor"));
  EXPECT_GT(b.position().y, -2.3f);
  EXPECT_LT(b.position().y, -1.5f);
}

TEST_F(PhysicsTest, RotationLocksMakeTorquesDoNothing) {
  Object& spinner = ball("spinner", {0, 5, 0}, 0.5f);
  auto& body = *spinner.get_component<RigidBody>();
  body.use_gravity = false;
  body.set_max_angular_velocity(100.0f);
  body.set_constraints(engine::Constraints::freeze_rotation());
  const engine::Quat before = spinner.rotation();
  body.add_torque({3, 4, 5}, ForceMode::impulse);
  for (int i = 0; i < 10; ++i) {
    body.add_torque({30, 40, 50});
    steps(1);
  }
  EXPECT_EQ(body.angular_velocity(), Vec3(0.0f));
  EXPECT_FLOAT_EQ(std::abs(glm::dot(spinner.rotation(), before)), 1.0f);

  // Locked about x and y only: only the z part acts.
  body.set_constraints({false, false, false, true, true, false});
  body.add_torque({3, 4, 5}, ForceMode::impulse);
  steps(3);
  const Vec3 w = body.angular_velocity();
  EXPECT_EQ(w.x, 0.0f);
  EXPECT_EQ(w.y, 0.0f);
  EXPECT_GT(w.z, 1.0f);
}

TEST_F(PhysicsTest, AnAngularImpulseIsAnInstantChangeOfAngularMomentum) {
  // A solid ball: I = 2/5 m r^2 = 0.4 * 2 * 0.25 = 0.2 kg m^2.
  Object& b = ball("ball", {0, 5, 0}, 0.5f, 2.0f);
  auto& body = *b.get_component<RigidBody>();
  body.use_gravity = false;
  body.angular_damping = 0.0f;
  body.set_max_angular_velocity(1000.0f);
  body.add_torque({0, 0, 0.5f}, ForceMode::impulse);
  EXPECT_NEAR(body.angular_velocity().z, 0.5f / 0.2f, 1e-4f) << "at once, before any step";

  // A continuous torque acts over the step: 2 N m for 0.02 s.
  body.add_torque({0, 0, 2.0f});
  steps(1);
  EXPECT_NEAR(body.angular_velocity().z, 2.5f + 2.0f * 0.02f / 0.2f, 1e-3f);

  // A force off the centre turns it too: 10 N at 0.5 m is 5 N m.
  body.set_angular_velocity({0, 0, 0});
  body.add_force_at_position({0, 10, 0}, b.position() + Vec3(0.5f, 0, 0), ForceMode::impulse);
  EXPECT_NEAR(body.angular_velocity().z, 5.0f / 0.2f, 1e-3f);
  EXPECT_NEAR(body.velocity().y, 5.0f, 1e-4f);
}

TEST_F(PhysicsTest, TheMaximumAngularSpeedClampsEveryStep) {
  Object& b = ball("ball", {0, 5, 0}, 0.5f);
  auto& body = *b.get_component<RigidBody>();
  body.use_gravity = false;
  body.angular_damping = 0.0f;
  body.set_max_angular_velocity(5.0f);
  body.add_torque({0, 0, 100}, ForceMode::impulse);
  body.add_torque({0, 100, 0});
  steps(1);
  EXPECT_NEAR(glm::length(body.angular_velocity()), 5.0f, 1e-4f);
  body.set_max_angular_velocity(60.0f);  // a wheel's limit
  for (int i = 0; i < 20; ++i) {
    body.add_torque({0, 0, -2}, ForceMode::impulse);
    steps(1);
  }
  EXPECT_NEAR(glm::length(body.angular_velocity()), 60.0f, 1e-3f);
}

TEST_F(PhysicsTest, KinematicBodiesFollowTheirObjectsPushOthersAndFallWhenReleased) {
  box("ground", {0, -0.5f, 0}, {40, 1, 20});
  Object& pusher = box("pusher", {0, 1, 0}, {1, 2, 2}, 5.0f);
  auto& body = *pusher.get_component<RigidBody>();
  body.set_kinematic(true);
  Object& crate = box("crate", {1.2f, 0.5f, 0}, {1, 1, 1}, 1.0f);
  steps(20);
  EXPECT_NEAR(pusher.position().y, 1.0f, 1e-5f) << "gravity does not move it";

  for (int i = 0; i < 50; ++i) {
    pusher.set_position({0.04f * static_cast<float>(i), 1, 0});
    body.add_force({-1000, 0, 0});  // nothing pushes a kinematic body
    steps(1);
  }
  EXPECT_NEAR(pusher.position().x, 1.96f, 1e-4f);
  EXPECT_GT(crate.position().x, 2.3f) << "the crate was pushed along";
  EXPECT_NEAR(body.velocity().x, 2.0f, 0.01f) << "animated by code, it moves with the speed of its motion";

  pusher.set_position({10, 3, 0});
  steps(1);
  body.set_kinematic(false);
  steps(60);
  EXPECT_NEAR(pusher.position().y, 1.0f, 0.05f) << "released, it fell onto the ground";
}

TEST(KinematicFarAway, AFarBodyThatCatchesUpPushesAsIfItHadFollowedAllAlong) {
  // A pusher slides in from 40 m away at 2 m/s and shoves a crate. Alone it
  // is far from every dynamic body for most of the way; with a weightless
  // witness gliding beside it (out of reach) it never is. Neither the crate
  // nor what the pusher's body reports (pose, speed) may tell the two apart.
  auto ride = [](bool witness, std::vector<Vec3>& reported) {
    engine::World w(one_step_frames());
    w.log().set_echo(false);
    w.install_service<engine::PhysicsWorld>(engine::make_bullet_physics(w));
    engine::Scene& scene = w.scene();
    auto box = [&](const char* name, Vec3 position, Vec3 size, float mass) -> Object& {
      Object& o = scene.create(name);
      o.set_position(position);
      if (mass > 0.0f) o.add_component<RigidBody>().mass = mass;
      o.add_component<BoxCollider>().size = size;
      return o;
    };
    box("ground", {0, -0.5f, 0}, {120, 1, 20}, 0.0f);
    Object& pusher = box("pusher", {-40, 1, 0}, {1, 2, 2}, 5.0f);
    auto& body = *pusher.get_component<RigidBody>();
    body.set_kinematic(true);
    Object& crate = box("crate", {0, 0.5f, 0}, {1, 1, 1}, 1.0f);
    Object* glider = nullptr;
    if (witness) {
      glider = &box("witness", {-40, 1, 6}, {0.5f, 0.5f, 0.5f}, 1.0f);
      glider->get_component<RigidBody>()->use_gravity = false;
    }
    for (int i = 1; i <= 1100; ++i) {
      pusher.set_position({-40.0f + 0.04f * static_cast<float>(i), 1, 0});
      if (glider) glider->set_position({pusher.position().x, 1, 6});
      w.run_frame();
      reported.push_back(body.position());
      reported.push_back(body.velocity());
    }
    reported.push_back(crate.position());
  };
  std::vector<Vec3> alone, watched;
  ride(false, alone);
  ride(true, watched);
  EXPECT_GT(alone.back().x, 3.0f) << "the crate was pushed";
  ASSERT_EQ(alone.size(), watched.size());
  for (std::size_t i = 0; i < alone.size(); ++i) {
    ASSERT_LT(glm::length(alone[i] - watched[i]), 1e-4f) << "sample " << i;
  }
}

TEST_F(PhysicsTest, AKinematicPlatformMovedByCodeCarriesWhatRestsOnIt) {
  Object& platform = box("platform", {0, 0, 0}, {6, 0.5f, 4}, 1.0f);
  platform.get_component<RigidBody>()->set_kinematic(true);
  Object& crate = box("crate", {0, 0.76f, 0}, {0.5f, 0.5f, 0.5f}, 1.0f);
  crate.get_component<BoxCollider>()->friction = 1.0f;
  steps(20);
  for (int i = 1; i <= 100; ++i) {
    platform.set_position({0.03f * static_cast<float>(i), 0, 0});  // 1.5 m/s
    steps(1);
  }
  EXPECT_NEAR(crate.get_component<RigidBody>()->velocity().x, 1.5f, 0.05f);
  EXPECT_NEAR(crate.position().x - platform.position().x, 0.0f, 0.3f) << "it rode along";
}

// A hammer far down a course: a kinematic body turned by code each step,
// its head and handle colliders on child objects. Swinging it moves the
// body, not its shape, so it is built once; moving the head within it
// builds it again, once.
TEST_F(PhysicsTest, ASwingingHammerIsBuiltOnceUntilItsShapeChanges) {
  Object& pivot = scene.create("hammer");
  pivot.set_position({1234.5f, 37.25f, 0.0f});
  pivot.add_component<RigidBody>().set_kinematic(true);
  box("handle", {1234.5f, 33.25f, 0.0f}, {0.3f, 8.0f, 0.3f}, 0.0f, &pivot);
  Object& head = box("head", {1234.5f, 29.0f, 0.0f}, {2.5f, 1.5f, 1.5f}, 0.0f, &pivot);
  steps(1);
  const std::uint64_t built = physics.body_builds();
  EXPECT_GE(built, 1u);
  for (int i = 1; i <= 120; ++i) {
    pivot.set_euler_degrees({0.0f, 0.0f, 40.0f * std::sin(0.05f * static_cast<float>(i))});
    steps(1);
  }
  EXPECT_EQ(physics.body_builds(), built) << "a swing leaves the shape as it is";
  head.set_local_position(head.local_position() + Vec3(0.0f, 1.0f, 0.0f));
  steps(3);
  EXPECT_EQ(physics.body_builds(), built + 1) << "the head moved within the hammer";
}

TEST_F(PhysicsTest, MovingAnObjectTeleportsItsBodiesKeepingTheirVelocity) {
  Object& root = scene.create("root");
  Object& a = box("a", {0, 10, 0}, {1, 1, 1}, 1.0f, &root);
  Object& b = box("b", {3, 10, 0}, {1, 1, 1}, 1.0f, &root);
  steps(10);
  const float falling = a.get_component<RigidBody>()->velocity().y;
  ASSERT_LT(falling, -1.0f);
  const Vec3 b_before = b.position();
  root.set_position({100, 0, 0});  // moving the parent moves both
  steps(1);
  EXPECT_NEAR(a.get_component<RigidBody>()->position().x, 100.0f, 1e-3f);
  EXPECT_NEAR(b.position().x, b_before.x + 100.0f, 1e-3f);
  EXPECT_NEAR(a.get_component<RigidBody>()->velocity().y, falling - 9.81f * 0.02f, 0.01f);
}

TEST_F(PhysicsTest, HingeAnglesLimitsAndSpringsTurnTheRightWay) {
  // A bar hinged to the world at its left end, about z.
  struct Case {
    const char* name;
    float torque;
    float expected_degrees;
  };
  for (const Case& c : {Case{"up to the upper limit", 40.0f, 45.0f}, Case{"down to the lower limit", -40.0f, -10.0f},
                        Case{"no torque: the spring's target", 0.0f, 20.0f}}) {
    SCOPED_TRACE(c.name);
    engine::World w(one_step_frames());
    w.log().set_echo(false);
    install(w);
    Object& bar = w.scene().create("bar");
    auto& body = bar.add_component<RigidBody>();
    body.use_gravity = false;
    bar.add_component<BoxCollider>().size = {2, 0.2f, 0.2f};
    auto& hinge = bar.add_component<engine::HingeJoint>();
    hinge.anchor = {-1, 0, 0};
    hinge.use_limits = true;
    hinge.min_degrees = -10;
    hinge.max_degrees = 45;
    hinge.use_spring = true;
    hinge.spring = 4.0f;
    hinge.damper = 1.0f;
    hinge.target_degrees = 20;
    for (int i = 0; i < 300; ++i) {
      body.add_torque({0, 0, c.torque});
      w.run_frame();
    }
    const Vec3 tip = bar.transform_point({1, 0, 0});
    const float degrees = std::atan2(tip.y, tip.x + 1.0f) * engine::kRadToDeg;
    EXPECT_NEAR(degrees, c.expected_degrees, 2.0f);
    EXPECT_NEAR(glm::length(bar.transform_point({-1, 0, 0}) - Vec3(-1, 0, 0)), 0.0f, 0.01f) << "stays on its pin";
  }

  // A motor drives the hinge at its speed, the same way round.
  Object& wheel = scene.create("wheel");
  auto& body = wheel.add_component<RigidBody>();
  body.use_gravity = false;
  wheel.add_component<engine::CylinderCollider>().direction = 2;
  auto& axle = wheel.add_component<engine::HingeJoint>();
  axle.use_motor = true;
  axle.motor_velocity = 2.0f;
  axle.motor_max_torque = 100.0f;
  steps(20);
  EXPECT_NEAR(body.angular_velocity().z, 2.0f, 1e-3f);
}

TEST_F(PhysicsTest, RagdollJointKeepsATwistWithinItsUnevenRange) {
  for (float torque : {0.2f, -0.2f}) {
    engine::World w(one_step_frames());
    w.log().set_echo(false);
    install(w);
    Object& limb = w.scene().create("limb");
    auto& body = limb.add_component<RigidBody>();
    body.use_gravity = false;
    auto& capsule = limb.add_component<engine::CapsuleCollider>();
    capsule.radius = 0.1f;
    capsule.height = 0.6f;
    auto& joint = limb.add_component<engine::RagdollJoint>();
    joint.anchor = {0, 0.3f, 0};
    joint.twist_min_degrees = -10;
    joint.twist_max_degrees = 60;
    for (int i = 0; i < 200; ++i) {
      body.add_torque({0, torque, 0});
      w.run_frame();
    }
    const Vec3 side = limb.rotation() * Vec3(1, 0, 0);
    const float degrees = std::atan2(-side.z, side.x) * engine::kRadToDeg;
    EXPECT_NEAR(degrees, torque > 0 ? 60.0f : -10.0f, 4.0f) << "torque " << torque;
  }
}

// A small ball at 40 m/s moves 0.8 m a step, past a plate 5 cm thick.
TEST_F(PhysicsTest, ContinuousDetectionStopsAFastBallAboveTheSpeedItIsToldOf) {
  struct Case {
    engine::CollisionDetection detection;
    float above_speed;
    bool stopped;
  };
  const Case cases[] = {
      {engine::CollisionDetection::discrete, 0.0f, false},
      {engine::CollisionDetection::continuous, 0.0f, true},    // swept: it moves further than its size
      {engine::CollisionDetection::continuous, 30.0f, true},   // faster than 30 m/s: swept
      {engine::CollisionDetection::continuous, 60.0f, false},  // slower than 60 m/s: not swept
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    const float x = 10.0f * static_cast<float>(n++);
    box("Plate" + std::to_string(n), {x, 0, 0}, {2.0f, 0.05f, 2.0f});
    Object& o = ball("Ball" + std::to_string(n), {x, 2.0f, 0}, 0.1f);
    auto* body = o.get_component<RigidBody>();
    body->use_gravity = false;
    body->set_collision_detection(c.detection);
    body->set_continuous_above_speed(c.above_speed);
    steps(1);
    body->set_velocity({0, -40.0f, 0});
    steps(10);
    EXPECT_EQ(o.position().y > 0.0f, c.stopped) << "at y " << o.position().y;
  }
}

// A wheel that lands fast can end a step with its centre under the ground's
// surface; the ground must push it back out on top, not on into the solid.
TEST_F(PhysicsTest, ABallWhoseCentreGotUnderAGroundMeshIsPushedBackOutOnTop) {
  // A ground profile: flat to x 0, a slope up to (4, 2), flat again.
  Object& ground = scene.create("Ground");
  ground.add_component<engine::MeshCollider>().mesh =
      engine::meshes::extrude({{-10, -2}, {10, -2}, {10, 2}, {4, 2}, {0, 0}, {-10, 0}}, 4.0f, 0.0f);
  auto top = [](float x) { return x < 0 ? 0.0f : x < 4 ? 0.5f * x : 2.0f; };
  const Vec3 up(0, 1, 0);
  const Vec3 slope_up = glm::normalize(Vec3(-1, 2, 0));
  struct Case {
    const char* where;
    Vec3 surface;  // a point of the surface
    Vec3 normal;   // the surface's, outwards
    float under;   // how deep the centre is under it, metres
  };
  const Case cases[] = {
      {"inside a flat triangle", {-7.5f, 0, 0}, up, 0.1f},
      {"deep inside a flat triangle", {-7.5f, 0, 0}, up, 0.3f},
      {"on the edge between two flat triangles", {-5, 0, 0}, up, 0.2f},
      {"under the slope", {2, 1, 0}, slope_up, 0.2f},
      {"under the flat beside the slope's foot", {-0.2f, 0, 0}, up, 0.2f},
  };
  constexpr float kRadius = 0.33f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Object& o = ball("Ball", c.surface - c.normal * c.under, kRadius);
    steps(50);
    const Vec3 p = o.position();
    EXPECT_GT(p.y - top(p.x), 0.8f * kRadius) << "the centre ends at (" << p.x << ", " << p.y << ")";
    scene.destroy(o);
    steps(1);
  }
}

TEST_F(PhysicsTest, RaycastFindsTheNearestSolidColliderInTheMask) {
  const int ghosts = scene.layer("Ghosts");
  box("far", {10, 0, 0}, {1, 4, 4});
  Object& near = box("near", {5, 0, 0}, {1, 4, 4});
  near.set_layer(ghosts);
  Object& gate = box("gate", {2, 0, 0}, {1, 4, 4});
  gate.get_component<BoxCollider>()->is_trigger = true;

  auto hit = physics.raycast({0, 0, 0}, {2, 0, 0}, 50.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->collider->object(), &near);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit->normal.x, -1.0f, 1e-4f);

  hit = physics.raycast({0, 0, 0}, {1, 0, 0}, 50.0f, ~(1u << ghosts));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "far");
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {1, 0, 0}, 4.0f)) << "out of reach";
}

TEST_F(PhysicsTest, InterpolatedBodiesAreDrawnBetweenTheLastTwoSteps) {
  engine::WorldConfig config;
  config.frame_time = 1.0f / 60.0f;
  engine::World w(config);
  w.log().set_echo(false);
  install(w);
  Object& puck = w.scene().create("puck");
  auto& body = puck.add_component<RigidBody>();
  body.use_gravity = false;
  body.linear_damping = 0.0f;
  puck.add_component<SphereCollider>();
  body.set_interpolate(true);
  w.run_frame();
  body.set_velocity({6, 0, 0});
  for (int i = 0; i < 30; ++i) {
    w.run_frame();
    const float drawn = puck.position().x;
    const float simulated = body.position().x;
    // The physics runs ahead by less than a step, and the drawn pose moves
    // at the true speed: 6 m/s * (time since the velocity was set).
    EXPECT_LE(drawn, simulated + 1e-5f);
    EXPECT_GE(drawn, simulated - 6.0f * 0.02f - 1e-4f);
    EXPECT_NEAR(drawn, 6.0f * (static_cast<float>(w.time().time()) - 0.02f), 1e-3f) << i;
  }
}

TEST_F(PhysicsTest, TheSameInputsGiveTheSameResultsBitForBit) {
  auto run = [](std::vector<float>& out) {
    engine::World w(one_step_frames());
    w.log().set_echo(false);
    install(w);
    Object& ground = w.scene().create("ground");
    ground.add_component<BoxCollider>().size = {30, 1, 30};
    ground.set_position({0, -0.5f, 0});
    std::vector<Object*> pile;
    for (int i = 0; i < 12; ++i) {
      Object& o = w.scene().create("c" + std::to_string(i));
      o.set_position(
          {0.3f * static_cast<float>(i % 3), 0.6f + 1.1f * static_cast<float>(i), 0.1f * static_cast<float>(i % 2)});
      o.set_euler_degrees({0, 7.0f * static_cast<float>(i), 3.0f});
      o.add_component<RigidBody>().mass = 1.0f + static_cast<float>(i % 4);
      o.add_component<BoxCollider>().size = {1, 1, 1};
      pile.push_back(&o);
    }
    for (int i = 0; i < 200; ++i) w.run_frame();
    for (Object* o : pile) {
      const Vec3 p = o->position();
      const engine::Quat q = o->rotation();
      out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
  };
  std::vector<float> first, second;
  run(first);
  run(second);
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

TEST_F(PhysicsTest, BodiesAndCollidersComeAndGoBetweenSteps) {
  Object& ground = box("ground", {0, -0.5f, 0}, {20, 1, 20});
  Object& crate = box("crate", {0, 0.5f, 0}, {1, 1, 1}, 1.0f);
  steps(10);
  ASSERT_NEAR(crate.position().y, 0.5f, 0.02f);
  ground.get_component<BoxCollider>()->set_enabled(false);
  steps(30);
  EXPECT_LT(crate.position().y, -1.0f) << "the ground went away";
  ground.get_component<BoxCollider>()->set_enabled(true);
  crate.set_active(false);
  steps(5);
  crate.set_position({0, 2, 0});
  crate.set_active(true);
  steps(80);
  EXPECT_NEAR(crate.position().y, 0.5f, 0.02f) << "shown again, it starts afresh where its object is";
  scene.destroy(crate);
  steps(2);
  EXPECT_EQ(scene.find("crate"), nullptr);
  EXPECT_THAT(take(), IsEmpty());
}

}  // namespace
