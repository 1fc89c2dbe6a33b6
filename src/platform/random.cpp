/*
 * Turns a 64-bit state into 32-bit draws, on which the integer, float and sphere helpers are
 * built. Each draw advances the state, so the order of calls affects the results for a given seed.
 */
#include "platform/random.h"

namespace engine {

void Random::reseed(std::uint64_t seed) {
  state_ = 0;
  // Setting the low bit keeps the increment odd, which the generator needs for its full period.
  increment_ = (seed << 1u) | 1u;
  next_u32();
  state_ += 0x853c49e6748fea9bULL ^ seed;
  next_u32();
}

std::uint32_t Random::next_u32() {
  const std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + increment_;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  // The mask keeps the left shift below 32 when rot is 0.
  return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

int Random::range(int min, int max_exclusive) {
  if (max_exclusive <= min) return min;
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max_exclusive) - min);
  // Lemire's multiply-and-reject: unbiased without a division in the common case.
  std::uint64_t m = static_cast<std::uint64_t>(next_u32()) * span;
  auto low = static_cast<std::uint32_t>(m);
  if (low < span) {
    // Equals 2^32 mod span: for span 6 it is 4, so low values 0 to 3 are drawn again.
    const auto threshold = static_cast<std::uint32_t>((0x100000000ULL - span) % span);
    while (low < threshold) {
      m = static_cast<std::uint64_t>(next_u32()) * span;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return min + static_cast<int>(m >> 32u);
}

float Random::value() { return static_cast<float>(next_u32()) / 4294967295.0f; }

float Random::range(float min, float max) { return min + (max - min) * value(); }

// Points of the cube outside the sphere are rejected, so the number of draws varies; about half
// the tries succeed.
Vec3 Random::inside_unit_sphere() {
  for (;;) {
    const Vec3 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

}  // namespace engine
