#include "content/camera_rig.h"

#include "platform/render.h"
#include "ride/camera_controller.h"
#include "ride/camera_shake.h"

namespace content {

using engine::Vec3;

// A long lens from well in front of the lane: the bike shows large and the
// course reads almost flat, as a side view should. The bike rides a quarter
// of the way across, so most of the view is the ground ahead, and a little
// below the middle, so that ground stays above the ride's buttons.
CameraView game_camera_view() {
  return {Vec3(3.2f, 1.0f, -24.0f), Vec3(3.2f, -0.05f, 0.0f), Vec3(6.0f, 3.5f, -24.0f), 19.0f};
}

CameraView course_camera_view() {
  const Vec3 follow(3.5f, 1.8f, -12.0f);
  return {follow, Vec3(3.5f, 0.6f, 0.0f), follow + Vec3(0.0f, 0.6f, 0.0f)};
}

engine::Object& player_camera(engine::Scene& scene, const CameraView& view) {
  engine::Object& camera = scene.create("PlayerCamera");
  camera.set_position(view.start);
  auto& follow = camera.add_component<CameraController>();
  follow._PositionOffset = view.position_offset;
  follow._RotationOffset = view.look_offset;
  engine::Object& lens = scene.create("Lens", &camera);
  lens.add_component<engine::Camera>().fov_degrees = view.fov_degrees;
  lens.add_component<CameraShake>();
  return camera;
}

}  // namespace content
