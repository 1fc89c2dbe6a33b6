// The built-in test course ("--level test"): a scene with everything a ride
// needs and one of each kind of obstacle, laid out along +x:
//
//   Start (x 0) - flat run - a 25 degree ramp up to a lip 2.5 m high - a gap
//   of 8 m over a pit - a landing deck and a slope back down - a long flat -
//   a "bomb" box (x 330), where a ride under throttle ends in a crash - an
//   untagged wall behind it (x 360). The ground is one triangle mesh, tagged
//   "Ground"; "CourseBounds" ends a ride that leaves it behind its back end
//   (x -20) or below its pit.
//
// It also holds the ride camera (camera_rig.h, with the course's view), a sun
// and a sky, and the bike, spawned at "Start" with its wheels free at once
// (there is no count-down here).
#pragma once

#include "platform/scene.h"

namespace content {

/// Name of the test course in the scene list.
inline constexpr const char* kTestCourse = "TestCourse";

/// Where the course's features lie along x, metres.
struct TestCourseLayout {
  static constexpr float kRampStart = 40.0f;
  static constexpr float kRampHeight = 2.5f;
  static constexpr float kLip = 45.36f;  ///< top of the ramp, where the gap begins
  static constexpr float kGap = 8.0f;    ///< length of the pit
  static constexpr float kBomb = 330.0f;
  static constexpr float kWall = 360.0f;
};

/// The scene definition of the test course.
engine::SceneDefinition test_course();

}  // namespace content
