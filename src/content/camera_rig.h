// The ride camera, the same rig in every scene that rides a bike:
// "PlayerCamera" carries the CameraController that follows the bike's frame,
// and its child "Lens" the Camera and a CameraShake, so a shake never fights
// the follow. Each scene chooses its view.
#pragma once

#include "platform/math.h"
#include "platform/scene.h"

namespace content {

/// Where a scene's ride camera sits and looks, in world axes, metres.
struct CameraView {
  engine::Vec3 position_offset;  ///< where the camera follows, from the bike's frame
  engine::Vec3 look_offset;      ///< the point it looks at, from the frame
  engine::Vec3 start;            ///< where it stands until a bike gives it a target
  float fov_degrees = 50.0f;     ///< the lens's vertical field of view
};

/// The Game scene's view: from 24 m out on the near side (-z), a little
/// above the bike, through a narrow lens, looking a few metres ahead of it.
CameraView game_camera_view();

/// The test course's view: a little closer and lower than the game's, so
/// the course's obstacles show beside the bike.
CameraView course_camera_view();

/// Builds the rig with `view` into `scene`; returns "PlayerCamera" (the
/// lens is its only child). The scene owns both objects.
engine::Object& player_camera(engine::Scene& scene, const CameraView& view);

}  // namespace content
