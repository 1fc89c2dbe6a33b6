// The procedural animation of level pieces: each motion over game time,
// standing still while disabled or at time scale 0.
#include "platform/animation.h"

#include "platform/world.h"

#include <gtest/gtest.h>

namespace {

using engine::AnimationMotion;
using engine::Vec3;

struct Expected {
  const char* what;
  AnimationMotion motion;
  int frames;     // at 60 frames a second
  Vec3 position;  // local position then
  Vec3 right;     // where the object's local +x points then (parent frame)
};

class AnimationMotions : public testing::TestWithParam<Expected> {};

// A piece resting at (1, 2, 0), turned 90 degrees about y, so the motions
// are seen to act relative to its rest pose.
TEST_P(AnimationMotions, FollowGameTime) {
  const Expected& e = GetParam();
  engine::World world;
  world.log().set_echo(false);
  engine::Object& piece = world.scene().create("Piece");
  piece.set_local_position({1.0f, 2.0f, 0.0f});
  piece.set_local_euler_degrees({0.0f, 90.0f, 0.0f});
  auto& a = piece.add_component<engine::Animation>();
  a.motion = e.motion;
  a.axis = {0.0f, 0.0f, 2.0f};  // normalised when used
  a.speed_degrees = 90.0f;
  a.angle_degrees = 30.0f;
  a.period = 2.0f;
  a.offset = {0.0f, 3.0f, 0.0f};
  for (int i = 0; i < e.frames; ++i) world.run_frame();

  const Vec3 p = piece.local_position();
  const Vec3 r = piece.local_rotation() * Vec3(1.0f, 0.0f, 0.0f);
  EXPECT_NEAR(p.x, e.position.x, 1e-3f) << e.what;
  EXPECT_NEAR(p.y, e.position.y, 1e-3f) << e.what;
  EXPECT_NEAR(p.z, e.position.z, 1e-3f) << e.what;
  EXPECT_NEAR(r.x, e.right.x, 2e-3f) << e.what;
  EXPECT_NEAR(r.y, e.right.y, 2e-3f) << e.what;
  EXPECT_NEAR(r.z, e.right.z, 2e-3f) << e.what;
}

// At rest the piece's +x points along -z (turned about y). Its own z axis
// is the parent's +x, so turning about it tips +x up towards +y.
const float kSin30 = 0.5f;
const float kCos30 = 0.8660254f;

INSTANTIATE_TEST_SUITE_P(
    Table, AnimationMotions,
    testing::Values(
        Expected{"rotate, 1 s: a quarter turn", AnimationMotion::rotate, 60, {1, 2, 0}, {0, 1, 0}},
        Expected{"rotate, 2 s: half a turn", AnimationMotion::rotate, 120, {1, 2, 0}, {0, 0, 1}},
        Expected{
            "swing, a quarter period: full swing one way", AnimationMotion::swing, 30, {1, 2, 0}, {0, kSin30, -kCos30}},
        Expected{"swing, half a period: back through rest", AnimationMotion::swing, 60, {1, 2, 0}, {0, 0, -1}},
        Expected{"swing, three quarters: full swing the other way",
                 AnimationMotion::swing,
                 90,
                 {1, 2, 0},
                 {0, -kSin30, -kCos30}},
        Expected{"slide, a quarter period: halfway out", AnimationMotion::slide, 30, {1, 3.5f, 0}, {0, 0, -1}},
        Expected{"slide, half a period: at the far end", AnimationMotion::slide, 60, {1, 5, 0}, {0, 0, -1}},
        Expected{"slide, a whole period: back at rest", AnimationMotion::slide, 120, {1, 2, 0}, {0, 0, -1}}));

TEST(Animation, StandsStillWhileDisabledAndAtTimeScaleZero) {
  engine::World world;
  world.log().set_echo(false);
  engine::Object& piece = world.scene().create("Piece");
  auto& a = piece.add_component<engine::Animation>();
  a.motion = AnimationMotion::slide;
  a.offset = {4.0f, 0.0f, 0.0f};
  a.period = 2.0f;
  a.set_enabled(false);
  for (int i = 0; i < 30; ++i) world.run_frame();
  EXPECT_EQ(piece.local_position(), Vec3(0.0f));
  EXPECT_EQ(a.elapsed(), 0.0);

  // Enabled, it starts from rest: a quarter period later it is halfway.
  a.set_enabled(true);
  for (int i = 0; i < 30; ++i) world.run_frame();
  EXPECT_NEAR(piece.local_position().x, 2.0f, 1e-3f);

  world.time().set_scale(0.0f);
  for (int i = 0; i < 30; ++i) world.run_frame();
  EXPECT_NEAR(piece.local_position().x, 2.0f, 1e-3f);
  EXPECT_NEAR(a.elapsed(), 0.5, 1e-4);

  // Half speed: a quarter period now takes a whole second.
  world.time().set_scale(0.5f);
  for (int i = 0; i < 60; ++i) world.run_frame();
  EXPECT_NEAR(piece.local_position().x, 4.0f, 1e-3f);

  a.reset();
  EXPECT_EQ(piece.local_position(), Vec3(0.0f));
  EXPECT_EQ(a.elapsed(), 0.0);
}

}  // namespace
