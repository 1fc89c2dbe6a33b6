// SendCollisionToParent: the contact reporter on each wheel. It keeps the
// bike's wheel ground flags from the wheel's contacts and blows the bike up
// when the wheel hits a bomb.
//
// A wheel can rest on two surfaces at once (the seam of two pieces, a crate
// on the ground): it counts as on the ground while any of its contacts
// lasts. The colliders it touches are held as handles, so one that leaves
// the simulation without ending its contact (destroyed, switched off or
// hidden) stops counting at the next physics step.
#pragma once

#include "platform/physics.h"
#include "platform/scene.h"

#include <cstddef>
#include <vector>

class SendCollisionToParent : public engine::Component {
 public:
  // --- Fields, in declaration order -------------------------------------------
  bool isFront = false;     ///< scene: true on the front wheel
  engine::ObjectRef flame;  ///< scene: fire shown when this wheel hits a bomb; hidden until then

  /// How many colliders the wheel touches now.
  std::size_t contacts() const { return touching_.size(); }

  void fixed_update() override;
  void on_collision_enter(const engine::Collision& collision) override;
  void on_collision_exit(const engine::Collision& collision) override;

 private:
  /// Drops the colliders that have left the simulation; true if any did.
  bool forget_gone();
  /// Writes the wheel's flag on the bike: on the ground while any contact lasts.
  void report() const;

  std::vector<engine::Ref<engine::Collider>> touching_;
};
