// The game's one seeded random generator (PCG32), so that a run with the same
// seed and input repeats exactly.
#pragma once

#include "platform/math.h"

#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0) { reseed(seed); }
  void reseed(std::uint64_t seed);

  std::uint32_t next_u32();
  /// Uniform integer in [min, max_exclusive); min if the range is empty.
  int range(int min, int max_exclusive);
  /// Uniform float in [min, max].
  float range(float min, float max);
  /// Uniform float in [0, 1].
  float value();
  /// Uniform point inside the unit sphere.
  Vec3 inside_unit_sphere();

 private:
  std::uint64_t state_ = 0;
  std::uint64_t increment_ = 0;
};

}  // namespace engine
