// BodyTrigger: sits on the rider's body and decides how a ride ends. The
// finish line ends it as a win; the ground or untagged scenery ends it as a
// crash; scripted level objects it touches start their tricks. Once the
// finish line is reached the trigger ignores everything for the rest of the
// ride.
#pragma once

#include "platform/scene.h"
#include "platform/sequence.h"

class BodyTrigger : public engine::Component {
 public:
  bool finish = false;  ///< the finish line was reached

  void start() override;
  void on_trigger_enter(engine::Collider& other) override;

  /// The finish sequence of the mode (one run per finish).
  engine::Sequence finishcall();
};
