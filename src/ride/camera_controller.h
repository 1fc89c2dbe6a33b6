// CameraController: the ride camera. It follows its target (the bike's
// frame) from a fixed offset in world axes and turns to look at a point near
// it, after all per-frame work. Without a target it stands where it is.
//
// It sits on the scene's camera object "PlayerCamera" and is reached through
// Instance. The bike sets the target at start-up and clears it at a crash;
// the finish of modes 2 and 3 switches the component off for a while.
#pragma once

#include "platform/math.h"
#include "platform/scene.h"

class CameraController : public engine::Component {
 public:
  // --- Fields, in declaration order -------------------------------------------
  static inline engine::Ref<CameraController> Instance;  ///< the controller created last
  engine::ObjectRef _Target;                             ///< what the camera follows; none: it stands still
  engine::ObjectRef _Transform;                          ///< the camera's own object, taken at creation
  engine::Vec3 _PositionOffset{0.0f};  ///< scene: wanted position relative to the target, world axes, metres
  float _PositionLerpMod = 1.0f;       ///< fraction of the way covered per frame, clamped to [0, 1]
  engine::Vec3 _RotationOffset{0.0f};  ///< scene: point looked at relative to the target, world axes, metres
  float _RotationLerpMod = 1.0f;       ///< fraction of the turn covered per frame, clamped to [0, 1]

  void awake() override;
  void late_update() override;
};
