// The ride camera's follow and shake.
#include "ride/camera_controller.h"
#include "ride/camera_shake.h"

#include "support/headless_world.h"

#include <gtest/gtest.h>

using engine::Object;
using engine::Vec3;

namespace {

// Runs the follow and the shake as components in a headless world, stepping a known number of
// frames and comparing the camera's position and rotation with values worked out by hand. The
// follow tests share one fixture, change the controller's public fields and then step, so a field
// set before a step shows its effect in that step. The shake tests build their own world, run one
// frame before the shake starts, and check that the camera returns to exactly where it was.
engine::WorldConfig frames_of(float seconds) {
  engine::WorldConfig config;
  config.frame_time = seconds;
  return config;
}

// A camera following a target from 10 m in front, looking at the target.
struct Follow {
  // The world must stay the first member: members are initialised in declaration order, and the
  // references below are made from its scene, with the controller made from the camera.
  testing_support::HeadlessWorld world;
  Object& target;
  Object& camera;
  CameraController& follow;

  explicit Follow(float frame_time = 1.0f / 60.0f)
      : world(frames_of(frame_time)),
        target(world->scene().create("target")),
        camera(world->scene().create("PlayerCamera")),
        follow(camera.add_component<CameraController>()) {
    target.set_position({10, 0, 0});
    follow._Target = &target;
    // The camera starts at the origin, so its goal is (10, 0, 0) + (0, 0, -10) = (10, 0, -10).
    follow._PositionOffset = {0, 0, -10};
  }
};

TEST(CameraController, ClosesTheSameShareOfTheGapEachFrameWhateverTheFrameRate) {
  for (float frame_time : {1.0f / 60.0f, 1.0f / 20.0f}) {
    SCOPED_TRACE(frame_time);
    Follow f(frame_time);
    f.follow._PositionLerpMod = 0.1f;
    f.world.frames(1);
    // A tenth of the gap to (10, 0, -10) gives (1, 0, -1). The next frame takes a tenth of the
    // remaining 9, so 1 + 0.9 = 1.9. Both frame times must give these numbers, so the factor is a
    // share per frame, not per second.
    EXPECT_NEAR(glm::length(f.camera.position() - Vec3(1, 0, -1)), 0.0f, 1e-5f);
    f.world.frames(1);
    EXPECT_NEAR(glm::length(f.camera.position() - Vec3(1.9f, 0, -1.9f)), 0.0f, 1e-5f);
  }
}

TEST(CameraController, FactorsOutsideZeroToOneActAsTheNearestEnd) {
  struct Case {
    float position_factor;
    float rotation_factor;
    Vec3 expected_position;
    bool turns;
  };
  // A factor of 1.5 acts as 1 and reaches the goal in one frame; -0.5 acts as 0 and leaves the
  // camera at the origin, unturned.
  for (const Case& c : {Case{1.5f, 2.0f, {10, 0, -10}, true}, Case{-0.5f, -1.0f, {0, 0, 0}, false}}) {
    SCOPED_TRACE(c.position_factor);
    Follow f;
    f.follow._PositionLerpMod = c.position_factor;
    f.follow._RotationLerpMod = c.rotation_factor;
    f.world.frames(1);
    EXPECT_NEAR(glm::length(f.camera.position() - c.expected_position), 0.0f, 1e-5f);
    const Vec3 forward = f.camera.forward();
    if (c.turns) {
      EXPECT_NEAR(glm::length(forward - Vec3(0, 0, 1)), 0.0f, 1e-5f) << "looking straight at the target";
    } else {
      EXPECT_EQ(f.camera.rotation(), engine::identity_rotation());
    }
  }
}

TEST(CameraController, LooksAtThePointNearTheTargetFromItsNewPlace) {
  Follow f;
  f.follow._PositionOffset = {3, 2, -12};
  f.follow._RotationOffset = {4, 0.5f, 0};
  f.world.frames(1);
  // The camera's goal is (10, 0, 0) + (3, 2, -12) = (13, 2, -12) and the look point is (10, 0, 0)
  // + (4, 0.5, 0) = (14, 0.5, 0). Aiming from the old place at the origin would give another
  // direction.
  const Vec3 look = glm::normalize(Vec3(14, 0.5f, 0) - Vec3(13, 2, -12));
  EXPECT_NEAR(glm::length(f.camera.forward() - look), 0.0f, 1e-5f);
  EXPECT_GT(f.camera.up().y, 0.9f) << "upright";
  // Right on the camera the look point gives no direction: it keeps its own.
  const engine::Quat before = f.camera.rotation();
  f.follow._RotationOffset = f.follow._PositionOffset;
  f.world.frames(1);
  EXPECT_EQ(f.camera.rotation(), before);
}

TEST(CameraController, StandsStillWithoutATargetOrWhenSwitchedOff) {
  Follow f;
  f.world.frames(1);
  const Vec3 placed = f.camera.position();
  f.follow._Target = nullptr;  // a crash
  // The target moves away so that a camera still following would have a gap to close and would
  // fail the check.
  f.target.set_position({40, 5, 0});
  f.world.frames(3);
  EXPECT_EQ(f.camera.position(), placed);

  f.follow._Target = &f.target;
  f.follow.set_enabled(false);  // a finish in modes 2 and 3
  f.world.frames(3);
  EXPECT_EQ(f.camera.position(), placed);
  f.world->scene().destroy(f.target);
  f.world.frames(1);  // destruction is carried out at the end of the frame
  // The controller's target was not cleared by hand here, so it has to notice by itself that the
  // object was destroyed.
  f.follow.set_enabled(true);
  f.world.frames(2);
  EXPECT_EQ(f.camera.position(), placed) << "a target that is gone is no target";
}

TEST(CameraShake, LastsItsStrengthOverTenthsOfASecondThenPutsTheCameraBack) {
  struct Case {
    float asked;
    float strength;
    double seconds;
  };
  // A request of 1.0 is lowered to 0.25, 0.0 is raised to 0.1 and 0.2 is kept. The length is the
  // strength divided by the decay, so 0.25 / 0.1 = 2.5 seconds.
  for (const Case& c : {Case{1.0f, 0.25f, 2.5}, Case{0.0f, 0.1f, 1.0}, Case{0.2f, 0.2f, 2.0}}) {
    SCOPED_TRACE(c.asked);
    testing_support::HeadlessWorld world;
    Object& rig = world->scene().create("PlayerCamera");
    rig.set_position({5, 1, -10});
    Object& lens = world->scene().create("Lens", &rig);
    lens.set_local_position({0, 0.5f, 0});
    lens.set_euler_degrees({5, 10, 0});
    auto& shake = lens.add_component<CameraShake>();
    world.frames(1);
    const Vec3 local = lens.local_position();
    const engine::Quat turned = lens.rotation();
    shake.DoShake(c.asked);
    EXPECT_FLOAT_EQ(shake.ShakeIntensity, c.strength);
    EXPECT_FLOAT_EQ(shake.ShakeDecay, 0.1f);
    EXPECT_TRUE(shake.Shaking);

    // Stops a tenth of a second short of the end, then runs 0.15 s more, which is 0.05 s past it:
    // for 2.5 s the checks fall at 2.4 and 2.55.
    world.seconds(c.seconds - 0.1);
    EXPECT_TRUE(shake.Shaking);
    EXPECT_GT(shake.ShakeIntensity, 0.0f);
    EXPECT_NE(lens.local_position(), local);
    world.seconds(0.15);
    EXPECT_FALSE(shake.Shaking);
    EXPECT_EQ(lens.local_position(), local);
    EXPECT_EQ(lens.rotation(), turned);
  }
}

TEST(CameraShake, StopShakePutsTheCameraBackInTheSameFrame) {
  testing_support::HeadlessWorld world;
  Object& lens = world->scene().create("Lens");
  lens.set_position({1, 2, 3});
  auto& shake = lens.add_component<CameraShake>();
  world.frames(1);
  shake.DoShake(0.25f);
  world.frames(10);
  // Without a lens that has really moved, the checks after the stop would pass even if nothing
  // were put back.
  ASSERT_NE(lens.position(), Vec3(1, 2, 3));
  shake.StopShake();
  // No frame runs between the stop and these checks, so the call itself has to restore the camera.
  EXPECT_EQ(lens.position(), Vec3(1, 2, 3));
  EXPECT_EQ(lens.rotation(), engine::identity_rotation());
  EXPECT_FALSE(shake.Shaking);
  EXPECT_EQ(shake.ShakeIntensity, 0.0f);
  world.frames(3);
  EXPECT_EQ(lens.position(), Vec3(1, 2, 3)) << "and it stays there";
}

}  // namespace
