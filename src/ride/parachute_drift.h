// ParachuteDrift: the mode-1 victory effect in motion. When the rider under
// his parachute appears at the finish line, he pops up off the bike with its
// speed, the canopy opens, and he drifts slowly down and along, swaying.
#pragma once

#include "platform/math.h"
#include "platform/scene.h"

class ParachuteDrift : public engine::Component {
 public:
  engine::Vec3 pop{0.0f, 2.0f, 0.0f};  ///< m/s added upwards when he leaves the bike
  engine::Vec3 drift{2.0f, -1.1f,
                     0.0f};      ///< m/s he settles to under the open canopy (at least the bike's pace along x)
  float settle_rate = 1.2f;      ///< how fast the speed turns into the drift, per second
  float sway_degrees = 9.0f;     ///< swing of the sway
  float sway_period = 3.2f;      ///< seconds per swing
  float open_seconds = 0.6f;     ///< the canopy's opening
  float ground_height = -50.0f;  ///< he stops sinking here

  void on_enable() override;
  void update() override;

 private:
  void open_canopy(float fraction);

  engine::Vec3 velocity_{0.0f};
  float age_ = 0.0f;
  engine::Vec3 canopy_sizes_[2]{engine::Vec3(1.0f), engine::Vec3(1.0f)};
  bool sizes_known_ = false;
};
