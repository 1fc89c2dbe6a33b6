// GhostRider: the ghost of a best ride, a see-through bike and rider that
// rides beside the player's, in step with the ride's level timer: at each
// reading of the timer it stands where the best ride's bike stood at that
// reading. Its poses are the ones sampled while the best ride was ridden
// (kept in its replay), so following it costs a look-up and a few
// transforms a frame, with no physics: it touches nothing and nothing
// touches it.
//
// It is drawn with the looks of the bike it rides beside: a see-through
// copy of each of that bike's shown meshes, moving with the part of the
// bike the mesh moves with.
#pragma once

#include "replay/replay.h"

#include "platform/render.h"
#include "platform/scene.h"

#include <functional>
#include <memory>
#include <vector>

class Motorcycle_Controller;

class GhostRider : public engine::Component {
 public:
  /// How long before its first pose the ghost shows up there, game seconds
  /// of the timer (a best ride that began at a checkpoint appears there as
  /// the player's timer comes near).
  static constexpr float kShowBefore = 0.5f;

  /// The ride it follows; it has ghost samples.
  std::shared_ptr<const replay::Replay> ride;
  /// The level timer of the ride it rides beside, seconds.
  std::function<float()> timer;

  /// Copies the looks of `bike` (its shown meshes) as children of this
  /// ghost's object. Call once, before the ghost's first frame.
  void copy_looks(const Motorcycle_Controller& bike);

  /// The ghosts' shared see-through material.
  static engine::MaterialRef material();

  /// Pieces of the ghost (one per copied mesh).
  std::size_t pieces() const { return pieces_.size(); }

  void late_update() override;

 private:
  struct Piece {
    engine::ObjectRef object;
    std::size_t part = 0;                             // which of the ride's parts it moves with
    engine::Vec3 offset{0.0f};                        // from the part, in the part's frame
    engine::Quat turn = engine::identity_rotation();  // from the part's rotation
  };
  std::vector<Piece> pieces_;
};
