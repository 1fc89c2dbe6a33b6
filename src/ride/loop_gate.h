// LoopGate: what lets a loop be ridden in the side view. A loop's way in and
// way out meet at its foot: the quarter that carries the bike from the foot
// up the far side would carry it round again on the way out, and the
// quarter that brings it down the near side would bar the way in. So the
// way down is solid only once the bike has gone over the top, and from then
// on the way up lets it through. A bike that comes back to the loop from
// the near side finds it as it was at first.
#pragma once

#include "platform/physics.h"
#include "platform/scene.h"

class LoopGate : public engine::Component {
 public:
  engine::Ref<engine::Collider> way_up;    ///< scene: the quarter from the foot up the far side
  engine::Ref<engine::Collider> way_down;  ///< scene: the quarter down the near side to the foot
  float radius = 6.0f;                     ///< metres from the foot (this object) to the loop's centre

  void start() override;
  void fixed_update() override;

  /// True once the bike has gone over the top: the way down is solid and
  /// the way up open.
  bool over_the_top() const { return over_top_; }

 private:
  void set(bool over_top);

  bool over_top_ = false;
};
