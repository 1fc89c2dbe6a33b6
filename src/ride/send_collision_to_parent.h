// SendCollisionToParent: the contact reporter on each wheel. It keeps the
// bike's wheel ground flags from the wheel's contacts and blows the bike up
// when the wheel hits a bomb.
#pragma once

#include "platform/physics.h"
#include "platform/scene.h"

class SendCollisionToParent : public engine::Component {
 public:
  // --- Fields, in declaration order -------------------------------------------
  bool isFront = false;     ///< scene: true on the front wheel
  engine::ObjectRef flame;  ///< scene: fire shown when this wheel hits a bomb; hidden until then

  void on_collision_enter(const engine::Collision& collision) override;
  void on_collision_exit(const engine::Collision& collision) override;
};
