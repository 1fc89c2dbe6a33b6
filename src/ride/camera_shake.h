// CameraShake: shakes its object for a short, decaying time on request, then
// puts it back. It works on the object's position relative to its parent, so
// it belongs on a child of the followed camera (the follow moves the parent
// in world space, the shake the child within it).
#pragma once

#include "platform/audio.h"
#include "platform/math.h"
#include "platform/scene.h"

class CameraShake : public engine::Component {
 public:
  // --- Fields, in declaration order -------------------------------------------
  bool Shaking = false;                                    ///< a shake runs or has to be undone
  float ShakeDecay = 0.0f;                                 ///< intensity lost per second; every shake sets 0.1
  float ShakeIntensity = 0.0f;                             ///< current strength; the shake runs while above 0
  engine::Vec3 OriginalPos{0.0f};                          ///< position relative to the parent when the shake began
  engine::Quat OriginalRot = engine::identity_rotation();  ///< world orientation when the shake began
  engine::Ref<engine::AudioSource> _AudioSource;           ///< scene: declared; unused
  engine::ObjectRef _Transform;                            ///< the shaken object, taken at start-up

  void start() override;
  void update() override;

  /// Starts a shake of strength `shakeInt`, clamped to [0.1, 0.25]; it lasts
  /// strength / 0.1 seconds of game time.
  void DoShake(float shakeInt);
  /// Ends a shake at once and puts the object back.
  void StopShake();

 private:
  engine::Object& shaken();
  void restore();
};
