// Animation: a simple procedural motion of its object, for the moving parts
// of a level (a windmill's blades, a swinging hammer, a sliding platform).
//
// It moves the object's local pose relative to the pose the object had when
// the component was created (its rest pose), by game time, in the per-frame
// step: it stands still at time scale 0 and while disabled, and goes on from
// where it was when enabled again. A kinematic body on the object follows
// it, so a moving part pushes whatever it meets.
//
// Level pieces that start when the rider reaches them are built with the
// component disabled; enabling it starts the motion.
#pragma once

#include "platform/math.h"
#include "platform/scene.h"

namespace engine {

enum class AnimationMotion {
  rotate,  ///< turns about `axis` at `speed_degrees`, without end
  swing,   ///< turns about `axis` back and forth by `angle_degrees`, once per `period`
  slide,   ///< moves out to `offset` and back, once per `period`
};

class Animation : public Component {
 public:
  AnimationMotion motion = AnimationMotion::rotate;
  Vec3 axis{0.0f, 0.0f, 1.0f};    ///< rotate, swing: axis in the object's own frame (normalised when used)
  float speed_degrees = 90.0f;    ///< rotate: degrees per second; negative turns the other way
  float angle_degrees = 30.0f;    ///< swing: degrees to each side of rest
  float period = 2.0f;            ///< swing, slide: seconds for one there-and-back (> 0)
  Vec3 offset{0.0f, 1.0f, 0.0f};  ///< slide: far end, metres from rest in the parent's frame

  /// Game seconds the motion has run so far.
  double elapsed() const { return elapsed_; }
  /// Puts the object back at its rest pose with the clock at 0.
  void reset();
  /// The pose relative to rest after `seconds` of motion: position offset
  /// (parent frame) and rotation (applied after the rest rotation).
  void pose_at(double seconds, Vec3& position_offset, Quat& rotation) const;

  void awake() override;
  void update() override;

 private:
  void apply();

  Vec3 rest_position_{0.0f};
  Quat rest_rotation_ = identity_rotation();
  double elapsed_ = 0.0;
};

}  // namespace engine
