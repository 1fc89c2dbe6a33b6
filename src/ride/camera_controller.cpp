#include "ride/camera_controller.h"

void CameraController::awake() {
  Instance = this;
  _Transform = &object();
}

void CameraController::late_update() {
  engine::Object* target = _Target.get();
  engine::Object* self = _Transform.get();
  if (!target || !self) return;
  // Both factors apply per frame, not per second: at 1 the camera sits on
  // its mark and looks straight at its point every frame.
  const engine::Vec3 p = self->position();
  const engine::Vec3 t = target->position();
  const engine::Vec3 placed = p + (t + _PositionOffset - p) * engine::clamp01(_PositionLerpMod);
  self->set_position(placed);
  const engine::Vec3 look = t + _RotationOffset - placed;
  // Looking at a point on the camera itself gives no direction: keep the
  // current one rather than snap to some default.
  if (glm::dot(look, look) < 1e-12f) return;
  const engine::Quat wanted = engine::look_rotation(look, engine::Vec3(0.0f, 1.0f, 0.0f));
  self->set_rotation(engine::slerp_clamped(self->rotation(), wanted, _RotationLerpMod));
}
