#include "content/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace content::sounds {
namespace {

constexpr int kRate = 22050;
constexpr double kTau = 6.283185307179586;

struct EngineVoice {
  const char* name;
  int firings;       // per second; divides the rate, so each loop holds whole cycles
  double decay;      // how fast each firing's bang dies away, per second
  double harmonics;  // how many harmonics of the firing rate sound
  double drive;      // soft-clipping gain: higher is harsher
  double noise;      // share of filtered noise (intake and mechanical rattle)
};

std::vector<std::int16_t> synthesise(const EngineVoice& v) {
  std::vector<double> wave(kRate, 0.0);
  const int period = kRate / v.firings;
  // Integer frequencies over a one-second loop: every partial ends where it
  // began, so the loop has no seam.
  for (int n = 0; n < kRate; ++n) {
    const double t = static_cast<double>(n) / kRate;
    const double since_firing = static_cast<double>(n % period) / kRate;
    const double bang = std::exp(-since_firing * v.decay);
    double tone = 0.0;
    for (int h = 1; h <= static_cast<int>(v.harmonics); ++h) {
      tone += std::sin(kTau * v.firings * h * t + 0.7 * h) / h;
    }
    // A little lopsidedness between firings, as a real engine has.
    const double lope = 1.0 + 0.25 * std::sin(kTau * v.firings * 0.5 * t);
    wave[static_cast<std::size_t>(n)] = tone * bang * lope;
  }
  // Low-passed noise; run twice round the loop so its end flows into its start.
  std::uint32_t seed = 0x9e3779b9u;
  std::vector<double> noise(kRate);
  for (double& x : noise) {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    x = static_cast<double>(seed % 20001) / 10000.0 - 1.0;
  }
  double state = 0.0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int n = 0; n < kRate; ++n) {
      state += 0.08 * (noise[static_cast<std::size_t>(n)] - state);
      if (pass == 1) {
        const double since_firing = static_cast<double>(n % period) / kRate;
        wave[static_cast<std::size_t>(n)] += v.noise * state * (0.4 + std::exp(-since_firing * v.decay * 0.5));
      }
    }
  }
  double peak = 1e-9;
  for (double& x : wave) {
    x = std::tanh(x * v.drive);
    peak = std::max(peak, std::abs(x));
  }
  std::vector<std::int16_t> samples;
  samples.reserve(wave.size());
  for (double x : wave) samples.push_back(static_cast<std::int16_t>(std::lround(x / peak * 26000.0)));
  return samples;
}

// A one-second loop, synthesised when first heard (never, headless).
engine::ClipRef make(const EngineVoice& v) {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = v.name;
  clip->sample_rate = kRate;
  clip->channels = 1;
  clip->frames = kRate;
  clip->make = [v] { return synthesise(v); };
  return clip;
}

}  // namespace

engine::ClipRef engine_idle() {
  static const engine::ClipRef clip = make({"engine_idle", 21, 38.0, 5, 1.6, 0.35});
  return clip;
}

engine::ClipRef engine_throttle() {
  static const engine::ClipRef clip = make({"engine_throttle", 42, 22.0, 9, 3.0, 0.5});
  return clip;
}

}  // namespace content::sounds
