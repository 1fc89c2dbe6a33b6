// CourseBounds: the edge of a course. A bike whose frame goes behind the
// course's back end or falls below its lowest ground has left the course
// and would fall for ever: the ride ends as a crash, with the log line
// "Crashed with " and this object's name, so the crash screen offers the way
// back. A bike that is not the rider's any more (crashed, or past the
// finish line) is left alone.
//
// The object's own position is the corner: its x is the back end and its y
// the bottom, world metres. The level builder places one in every level.
#pragma once

#include "platform/scene.h"

class CourseBounds : public engine::Component {
 public:
  /// Every physics step: whether the current bike is still on the course.
  void fixed_update() override;
};
