#include "content/camera_rig.h"

#include "platform/render.h"
#include "ride/camera_controller.h"
#include "ride/camera_shake.h"

namespace content {

using engine::Vec3;

CameraView game_camera_view() { return {Vec3(4.0f, 2.5f, -13.0f), Vec3(4.0f, 0.5f, 0.0f), Vec3(4.0f, 3.5f, -14.0f)}; }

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
  lens.add_component<engine::Camera>();
  lens.add_component<CameraShake>();
  return camera;
}

}  // namespace content
