// The demo rider on the real bike template: which way it leans for the
// frame's pitch in the air and on the ground, how it lines up with the
// ground it is about to land on, the speed it aims for at a jump, its hops,
// and that it leaves a bike alone once the bike is no longer the rider's.
#include "ride/demo_rider.h"

#include "content/bike.h"
#include "content/level_builder.h"
#include "content/level_format.h"
#include "platform/physics.h"
#include "ride/camera_controller.h"
#include "ride/motorcycle_controller.h"
#include "support/headless_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using engine::Object;
using engine::Vec3;

namespace {

engine::WorldConfig one_step_frames() {
  engine::WorldConfig config;
  config.frame_time = engine::Time::kFixedStep;
  return config;
}

enum class Lean { none, back, forward };

// A bike held still in the air (no gravity) with its frame pitched by
// `pitch` radians, `height` metres over ground sloping by `slope` radians
// (negative: falling away towards +x), and a demo rider. `grounded` tells
// the bike its rear wheel touches, as its wheel reporter would.
struct Rig {
  testing_support::HeadlessWorld world{one_step_frames()};
  Motorcycle_Controller* bike = nullptr;
  DemoRider* rider = nullptr;

  Rig(float pitch, float height, float slope = 0.0f, bool grounded = false) {
    engine::Scene& scene = world->scene();
    world->physics().set_gravity({0, 0, 0});
    Object& ground = scene.create("ground");
    ground.set_tag("Ground");
    ground.set_position({0, 50.0f - height - 0.5f, 0});
    ground.set_rotation(engine::quat_angle_axis(slope, {0, 0, 1}));
    ground.add_component<engine::BoxCollider>().size = {200, 1, 6};
    scene.create("PlayerCamera").add_component<CameraController>();
    scene.instantiate(content::bike_template(), {0, 50.0f, 0}, engine::quat_angle_axis(pitch, {0, 0, 1}));
    bike = Motorcycle_Controller::Instance.get();
    rider = &scene.create("Autopilot").add_component<DemoRider>();
    world.frames(2);
    // Held still again after the bike's start-up (the rider's first leans
    // spin the frame), then told where the wheels are.
    for (engine::RigidBody* part : bike->object().get_components_in_children<engine::RigidBody>()) {
      part->set_velocity({0, 0, 0});
      part->set_angular_velocity({0, 0, 0});
    }
    bike->frontGround = false;
    bike->rearGround = grounded;
    world.frames(1);
  }

  Lean lean() const {
    EXPECT_FALSE(bike->left && bike->right);
    return bike->left ? Lean::back : (bike->right ? Lean::forward : Lean::none);
  }
};

TEST(DemoRider, LeansAgainstThePitchInTheAirAndOnTheGround) {
  struct Case {
    const char* what;
    float pitch;
    bool grounded;
    Lean lean;
  };
  const Case cases[] = {
      {"level, high in the air", 0.0f, false, Lean::none},
      {"nose up in the air", 0.4f, false, Lean::forward},
      {"nose down in the air", -0.4f, false, Lean::back},
      {"a small wheelie on the ground", 0.3f, true, Lean::none},
      {"a wheelie past the limit", 0.6f, true, Lean::forward},
      {"the nose digging in", -0.5f, true, Lean::back},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig(c.pitch, 30.0f, 0.0f, c.grounded);
    EXPECT_EQ(rig.bike->inAir, !c.grounded);
    EXPECT_EQ(rig.lean(), c.lean);
    EXPECT_TRUE(rig.bike->accelerate) << "full throttle with no jump ahead";
  }
}

TEST(DemoRider, LinesUpWithTheGroundBelowBeforeLanding) {
  // Level over ground that falls away at 20 degrees: the nose goes down to
  // meet it; over ground that rises, it comes up.
  EXPECT_EQ(Rig(0.0f, 3.0f, -0.35f).lean(), Lean::forward);
  EXPECT_EQ(Rig(0.0f, 3.0f, 0.35f).lean(), Lean::back);
  // Already in line with the slope: nothing to do.
  EXPECT_EQ(Rig(-0.35f, 3.0f, -0.35f).lean(), Lean::none);
  // The ground is still far below: it keeps the frame level.
  EXPECT_EQ(Rig(0.0f, 20.0f, -0.35f).lean(), Lean::none);
  // The steepest ground it lines up with is landing_max_pitch.
  EXPECT_EQ(Rig(-0.5f, 3.0f, -1.0f).lean(), Lean::none);
  EXPECT_EQ(Rig(-0.9f, 3.0f, -1.0f).lean(), Lean::back);
}

TEST(DemoRider, ReadsTheCourseButNotTheBikeBelowIt) {
  Rig rig(0.0f, 3.0f);
  Vec3 normal(0.0f);
  const auto below = rig.rider->ground_at(0.0f, 50.0f, &normal);
  ASSERT_TRUE(below.has_value());
  EXPECT_NEAR(*below, 47.0f, 1e-3f);
  EXPECT_NEAR(normal.y, 1.0f, 1e-3f);
  EXPECT_FALSE(rig.rider->ground_at(150.0f, 50.0f)) << "past the end of the ground is a gap";
}

// A course built from level text with the bike standing at `x` and the demo
// rider riding it, the wheels free.
struct OnCourse {
  testing_support::HeadlessWorld world{one_step_frames()};
  Motorcycle_Controller* bike = nullptr;
  DemoRider* rider = nullptr;

  OnCourse(const std::string& objects, float x) {
    const auto read = content::parse_level(
        R"({"format": 1, "objects": [{"name": "Start", "kind": "marker"},
            {"name": "Finish", "kind": "trigger", "tag": "Finish", "position": [400, 3, 0]}, )" +
            objects + "]}",
        "course.json");
    EXPECT_TRUE(read) << read.error;
    engine::Scene& scene = world->scene();
    scene.instantiate(content::build_level_template(*read.level, 1), Vec3(0.0f), engine::identity_rotation());
    scene.create("PlayerCamera").add_component<CameraController>();
    scene.instantiate(content::bike_template(), {x, 0.9f, 0}, engine::identity_rotation());
    bike = Motorcycle_Controller::Instance.get();
    rider = &scene.create("Autopilot").add_component<DemoRider>();
    // Set down a little above the road: it drops onto it before "GO".
    for (int i = 0; i < 60 && !bike->onGround; ++i) world.frames(1);
    EXPECT_TRUE(bike->onGround);
    bike->UnFreezeWheels();
  }
};

// A lip and a short table beyond it: full speed flies over the table into
// the far pit, so it aims slower; with a long landing it goes flat out.
TEST(DemoRider, EasesOffForAJumpThatFullSpeedWouldOvershoot) {
  const std::string lip = R"({"name": "Road", "kind": "ground", "points": [[-30, 0], [40, 0], [45, 1.5]]}, )";
  OnCourse table(lip + R"({"name": "Table", "kind": "ground", "points": [[53, 0], [62, 0], [65, 1]]},
                          {"name": "Far", "kind": "ground", "points": [[77, 0], [300, 0]]})",
                 20.0f);
  EXPECT_LT(table.rider->target_speed(), 18.0f);
  EXPECT_GT(table.rider->target_speed(), 10.0f);
  OnCourse landing(lip + R"({"name": "Far", "kind": "ground", "points": [[53, 0], [300, 0]]})", 20.0f);
  EXPECT_EQ(landing.rider->target_speed(), DemoRider::kFlatOut);
}

// A mine just ahead of the front wheel: it hops; one further on, not yet.
TEST(DemoRider, HopsOverAMineAsItComes) {
  const std::string road = R"({"name": "Road", "kind": "ground", "points": [[-30, 0], [300, 0]]}, )";
  for (const float ahead : {1.8f, 6.0f}) {
    SCOPED_TRACE(ahead);
    OnCourse c(road + R"({"name": "Mine", "kind": "bomb", "position": [)" + std::to_string(20.0f + ahead) +
                   R"(, 0.2, 0], "size": [0.8, 0.4, 0.8]})",
               20.0f);
    float rise = 0.0f;
    for (int i = 0; i < 3; ++i) {
      c.world.frames(1);
      rise = std::max(rise, c.bike->body->velocity().y);
    }
    EXPECT_EQ(rise > 2.0f, ahead < 3.0f) << "upward speed " << rise;
  }
}

TEST(DemoRider, LeavesTheBikeAloneOnceItIsNotTheRiders) {
  Rig rig(0.6f, 30.0f, 0.0f, true);
  rig.bike->isControllable = false;  // the finish line or a crash took it
  rig.bike->left = rig.bike->right = false;
  rig.world.frames(1);
  EXPECT_FALSE(rig.bike->accelerate);
  EXPECT_EQ(rig.lean(), Lean::none);
}

}  // namespace
