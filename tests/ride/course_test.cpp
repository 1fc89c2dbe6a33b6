// Rides on the test course: the wheels' contact reporters, the ramp and the
// gap, the bomb and the thrown rider, and repeatable runs.
#include "content/test_course.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "ride/motorcycle_controller.h"
#include "ride/send_collision_to_parent.h"
#include "support/headless_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using engine::Vec3;
using Layout = content::TestCourseLayout;

namespace {

// The test course at 60 frames a second, the bike ready to ride.
struct Course {
  testing_support::HeadlessWorld world;
  Motorcycle_Controller* bike = nullptr;

  Course() {
    world->scene().set_scene_list({content::test_course()});
    world->scene().load_now(content::kTestCourse);
    bike = Motorcycle_Controller::Instance.get();
  }
  // Holds the throttle for `seconds`, calling `each` after every frame.
  template <class F>
  void ride(double seconds, F each) {
    const double end = world->time().time() + seconds - 1e-9;
    while (world->time().time() < end) {
      bike->accelerate = true;
      world.frames(1);
      each();
    }
  }
  void ride(double seconds) {
    ride(seconds, [] {});
  }
};

TEST(Course, TheWheelsReportTheGroundWhileTheyTouchIt) {
  Course c;
  c.world.frames(60);
  EXPECT_TRUE(c.bike->frontGround);
  EXPECT_TRUE(c.bike->rearGround);
  EXPECT_TRUE(c.bike->onGround);
  EXPECT_FALSE(c.bike->inAir);
  auto* front = c.bike->frontWheel->object().get_component<SendCollisionToParent>();
  auto* rear = c.bike->rearWheel->object().get_component<SendCollisionToParent>();
  ASSERT_TRUE(front && rear);
  EXPECT_TRUE(front->isFront);
  EXPECT_FALSE(rear->isFront);

  // Lifted clear of the ground, both contacts end: the bike is in the air.
  c.bike->object().set_position({0, 3, 0});
  c.world.seconds(0.1);
  EXPECT_FALSE(c.bike->frontGround);
  EXPECT_FALSE(c.bike->rearGround);
  EXPECT_TRUE(c.bike->inAir);
  c.world.frames(90);
  EXPECT_TRUE(c.bike->frontGround && c.bike->rearGround) << "and back down";
}

TEST(Course, HoldingTheThrottleCarriesTheBikeUpTheRampAndOverTheGap) {
  Course c;
  float lowest_over_the_pit = 100.0f;
  float highest = 0.0f;
  c.ride(6.0, [&] {
    const Vec3 p = c.bike->body->position();
    if (p.x > Layout::kLip && p.x < Layout::kLip + Layout::kGap)
      lowest_over_the_pit = std::min(lowest_over_the_pit, p.y);
    highest = std::max(highest, p.y);
  });
  EXPECT_GT(highest, Layout::kRampHeight + 1.0f) << "it flew off the lip";
  EXPECT_GT(lowest_over_the_pit, Layout::kRampHeight) << "and cleared the pit";
  EXPECT_GT(c.bike->body->position().x, Layout::kLip + Layout::kGap + 20.0f);
  EXPECT_FALSE(c.bike->crashed);
  EXPECT_GT(c.bike->body->velocity().x, 15.0f) << "still riding";
}

TEST(Course, AWheelOnTheBombEndsInACrashAndTheRiderIsThrownOffOntoTheGround) {
  Course c;
  c.ride(20.0, [&] {
    if (c.bike->crashed) c.bike->accelerate = false;
  });
  ASSERT_TRUE(c.bike->crashed);
  EXPECT_TRUE(c.bike->crash);
  EXPECT_TRUE(c.world->log().contains("Crashed with frontWheel"));
  auto* front = c.bike->frontWheel->object().get_component<SendCollisionToParent>();
  ASSERT_TRUE(front->flame);
  EXPECT_TRUE(front->flame->active_self()) << "the front wheel bursts into flame";
  EXPECT_FALSE(c.bike->rearWheel->object().get_component<SendCollisionToParent>()->flame->active_self());
  EXPECT_NEAR(c.bike->body->position().x, Layout::kBomb, 3.0f);

  // Some seconds on, the ragdoll lies still on the ground, away from the bike.
  c.world.seconds(8.0);
  const Vec3 frame = c.bike->body->position();
  for (engine::RigidBody* limb : c.bike->rider->object().get_components_in_children<engine::RigidBody>()) {
    SCOPED_TRACE(limb->object().name());
    const Vec3 p = limb->position();
    EXPECT_LT(p.y, 1.0f) << "down on the ground";
    EXPECT_GT(p.y, -0.1f) << "not through it";
    EXPECT_LT(glm::length(limb->velocity()), 0.5f) << "at rest";
  }
  EXPECT_GT(c.bike->rider->position().x - frame.x, 3.0f) << "thrown ahead of the bike";
  // Only one crash was reported, however often a wheel touched the bomb.
  const auto& lines = c.world->log().lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const engine::LogLine& l) { return l.text.rfind("Crashed with ", 0) == 0; }),
            1);
}

// Holding the brake from the start reverses the bike off the back of the
// course: the ride ends as a crash within seconds instead of a fall for
// ever. A bike past the finish line is not the rider's any more.
TEST(Course, ABikeThatLeavesTheCourseCrashesUnlessItIsPastTheFinish) {
  {
    Course c;
    double crashed_at = -1.0;
    const double end = c.world->time().time() + 10.0;
    while (c.world->time().time() < end && !c.bike->crashed) {
      c.bike->brake = true;
      c.world.frames(1);
    }
    crashed_at = c.world->time().time();
    ASSERT_TRUE(c.bike->crashed);
    EXPECT_LT(crashed_at, 6.0);
    EXPECT_TRUE(c.world->log().contains("Crashed with CourseBounds"));
    EXPECT_LT(c.bike->body->position().x, -19.0f);
  }
  {
    Course c;
    c.world.frames(10);
    c.bike->isControllable = false;  // as at the finish line
    c.bike->object().set_position({-40, 3, 0});
    c.world.seconds(1.0);
    EXPECT_FALSE(c.bike->crashed);
  }
}

TEST(Course, TheSameHeldControlsGiveTheSameRideBitForBit) {
  auto ride = [] {
    Course c;
    std::vector<float> trace;
    int frame = 0;
    c.ride(12.0, [&] {
      c.bike->left = (frame / 40) % 3 == 1;  // lean back now and then
      if (++frame % 30 != 0) return;
      for (engine::RigidBody* b : {c.bike->body.get(), c.bike->frontWheel.get(), c.bike->rearWheel.get()}) {
        const Vec3 p = b->position();
        const engine::Quat q = b->rotation();
        const Vec3 v = b->velocity();
        trace.insert(trace.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y});
      }
    });
    return trace;
  };
  const std::vector<float> first = ride();
  const std::vector<float> second = ride();
  ASSERT_EQ(first.size(), second.size());
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

}  // namespace

// A hard landing from high up: the wheels must not sink into the ground (a
// fall of 45 m lands at 30 m/s, 0.6 m a step) and leave the bike stuck.
TEST(Course, AHardLandingLeavesTheBikeRidable) {
  for (float height : {8.0f, 14.0f, 20.0f, 30.0f, 45.0f}) {
    Course c;
    c.world.frames(30);
    c.bike->object().set_position({-10, height, 0});
    c.ride(std::sqrt(2.0 * height / 9.81) + 3.0);  // the fall, then three seconds of riding
    const Vec3 p = c.bike->body->position();
    EXPECT_GT(p.y, 0.2f) << "from " << height << " m the frame stays above the ground";
    EXPECT_GT(p.x, 5.0f) << "from " << height << " m the bike rides on";
  }
}

// Nose first (or tail first) from a height with the throttle and a lean
// forward held, the way a player tries to save a bad jump: a wheel that hits
// the ground at 15 to 20 m/s must not end up inside it, holding the bike
// where it is. The ride goes on (or ends in a crash), never stands stuck.
TEST(Course, ALandingOnOneWheelNeverLeavesItInTheGround) {
  struct Drop {
    float pitch_degrees;  // nose up is positive
    float height;
  };
  for (const Drop d : {Drop{-90, 12}, Drop{-45, 20}, Drop{30, 18}, Drop{90, 16}}) {
    SCOPED_TRACE(testing::Message() << d.pitch_degrees << " degrees from " << d.height << " m");
    Course c;
    c.world.frames(30);
    c.bike->object().set_position_and_rotation({-10, d.height, 0},
                                               engine::quat_from_euler_degrees({0, 0, d.pitch_degrees}));
    c.ride(std::sqrt(2.0 * d.height / 9.81) + 3.0, [&] { c.bike->right = true; });
    if (c.bike->crashed) continue;
    for (engine::RigidBody* wheel : {c.bike->frontWheel.get(), c.bike->rearWheel.get()}) {
      EXPECT_GT(wheel->position().y, 0.8f * 0.33f) << wheel->object().name() << " is on the ground, not in it";
    }
    c.bike->right = false;
    const float x = c.bike->body->position().x;
    c.ride(4.0);
    EXPECT_TRUE(c.bike->crashed || c.bike->body->position().x > x + 10.0f) << "the bike rides on";
  }
}
