/*
 * Jitters an object around a stored pose, then puts it back. DoShake records the pose and
 * strength; update offsets from that pose, not from the last frame's, so the jitter doesn't drift.
 * The first update after the strength runs out restores it.
 */
#include "ride/camera_shake.h"

#include "platform/random.h"
#include "platform/time.h"

#include <algorithm>

void CameraShake::start() {
  _Transform = &object();
  Shaking = false;
}

engine::Object& CameraShake::shaken() {
  // A shake asked for before start-up shakes this object all the same.
  engine::Object* o = _Transform.get();
  return o ? *o : object();
}

void CameraShake::DoShake(float shakeInt) {
  engine::Object& o = shaken();
  OriginalPos = o.local_position();
  OriginalRot = o.rotation();
  ShakeDecay = 0.1f;
  ShakeIntensity = std::clamp(shakeInt, 0.1f, 0.25f);
  Shaking = true;
}

void CameraShake::StopShake() {
  Shaking = false;
  ShakeIntensity = 0.0f;
  restore();
}

void CameraShake::update() {
  if (ShakeIntensity > 0.0f) {
    const float i = ShakeIntensity;
    engine::Random& rng = random();
    engine::Object& o = shaken();
    o.set_local_position(OriginalPos + rng.inside_unit_sphere() * i);
    // Each component drawn in the order x, y, z, w.
    const float x = OriginalRot.x + rng.range(-i, i) * 0.2f;
    const float y = OriginalRot.y + rng.range(-i, i) * 0.2f;
    const float z = OriginalRot.z + rng.range(-i, i) * 0.2f;
    const float w = OriginalRot.w + rng.range(-i, i) * 0.2f;
    // The four components were nudged independently, so the quaternion must be brought back to
    // unit length to be a rotation.
    o.set_rotation(glm::normalize(engine::Quat(w, x, y, z)));
    // At 0.1 per second, the strongest shake, 0.25, lasts 2.5 s.
    ShakeIntensity -= ShakeDecay * time().delta();
  } else if (Shaking) {
    Shaking = false;
    restore();
  }
}

void CameraShake::restore() {
  engine::Object& o = shaken();
  o.set_local_position(OriginalPos);
  o.set_rotation(OriginalRot);
}
