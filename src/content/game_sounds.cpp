/*
 * Computes short effects and a music loop as samples in memory. Each public function gives
 * lazy_clip a length, a gain and a composing function; when the clip's make runs, it creates a
 * silent Track, lets that function fill it and converts the result to 16-bit. Times are in seconds
 * and become sample indices through kRate. Noise starts from a fixed seed, so a clip comes out the
 * same whenever it is made.
 */
#include "content/game_sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace content::sounds {
namespace {

constexpr int kRate = 44100;
constexpr float kTau = 6.28318530718f;

// A mono float buffer that becomes a clip.
struct Track {
  // Starts silent, so voices can be mixed in by adding; the length is fixed, and the add_
  // functions drop what would run past it.
  std::vector<float> s;
  explicit Track(float seconds) : s(static_cast<std::size_t>(seconds * kRate), 0.0f) {}

  // Normalised to `gain` of full scale.
  std::vector<std::int16_t> pcm(float gain) const {
    // The floor keeps an all-silent track from dividing by zero.
    float peak = 1e-6f;
    for (float v : s) peak = std::max(peak, std::abs(v));
    std::vector<std::int16_t> out;
    out.reserve(s.size());
    // The loudest sample lands at gain: with 0.7 it becomes 22936 of 32767. The clamp holds a gain
    // above 1 inside the 16-bit range.
    for (float v : s) out.push_back(static_cast<std::int16_t>(std::clamp(v / peak * gain, -1.0f, 1.0f) * 32767.0f));
    return out;
  }
};

// A clip of `seconds` whose samples `compose` writes, made only when first
// heard: a headless run, or a muted one, never synthesises it.
engine::ClipRef lazy_clip(const char* name, float seconds, float gain, void (*compose)(Track&)) {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = name;
  clip->sample_rate = kRate;
  clip->channels = 1;
  clip->frames = static_cast<std::size_t>(seconds * kRate);  // as many as the track holds
  // Holds copies, so it can run after this call has returned; compose is a plain function pointer,
  // so the lambdas passed in capture nothing.
  clip->make = [seconds, gain, compose] {
    Track t(seconds);
    compose(t);
    return t.pcm(gain);
  };
  return clip;
}

// A deterministic noise source.
struct Noise {
  // Must not be zero: the shifts and xors would then yield zero for ever.
  std::uint32_t state = 0x12345678u;
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

// Rises in a straight line to 1 over attack, then falls exponentially: decay seconds later about
// 37% is left. It has no end of its own, so callers bound the length.
float envelope(float t, float attack, float decay) {
  if (t < 0.0f) return 0.0f;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// The wave shapes take phase in cycles, not radians, and expect it non-negative, since fmod keeps
// the sign.
float square(float phase) { return std::fmod(phase, 1.0f) < 0.5f ? 1.0f : -1.0f; }
float saw(float phase) { return 2.0f * std::fmod(phase, 1.0f) - 1.0f; }
// The quarter-cycle shift makes the wave start at 0 and peak at phase 0.25, so a note begins
// without a jump.
float triangle(float phase) { return 1.0f - 4.0f * std::abs(std::fmod(phase + 0.25f, 1.0f) - 0.5f); }

// Twelve steps double the frequency: 69 gives 440 Hz, 81 gives 880, 45 gives 110.
float note_hz(int midi) { return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f); }

// Adds one note with a simple voice to the track.
void add_note(Track& t, float start, float length, int midi, float gain, int voice) {
  const float hz = note_hz(midi);
  const auto first = static_cast<std::size_t>(start * kRate);
  // The extra quarter second leaves room for the release, which is down to e^-5, under 1%, when
  // the loop stops.
  const auto count = static_cast<std::size_t>((length + 0.25f) * kRate);
  for (std::size_t i = 0; i < count && first + i < t.s.size(); ++i) {
    const float time = static_cast<float>(i) / kRate;
    const float phase = hz * time;
    float v = 0.0f;
    switch (voice) {
      case 0: v = 0.6f * saw(phase) + 0.4f * square(phase * 0.5f); break;       // bass
      case 1: v = 0.7f * square(phase) + 0.3f * triangle(phase * 2.0f); break;  // lead
      default: v = triangle(phase); break;                                      // pad
    }
    const float release = time > length ? std::exp(-(time - length) / 0.05f) : 1.0f;
    t.s[first + i] += v * gain * envelope(time, 0.005f, voice == 0 ? 0.25f : 0.35f) * release;
  }
}

void add_kick(Track& t, float start) {
  const auto first = static_cast<std::size_t>(start * kRate);
  for (std::size_t i = 0; i < static_cast<std::size_t>(0.25f * kRate) && first + i < t.s.size(); ++i) {
    const float time = static_cast<float>(i) / kRate;
    const float hz = 50.0f + 120.0f * std::exp(-time / 0.03f);
    t.s[first + i] += 0.9f * std::sin(kTau * hz * time) * std::exp(-time / 0.09f);
  }
}

// The noise source is the caller's, so successive hits continue one sequence instead of repeating
// the same burst.
void add_hat(Track& t, float start, Noise& noise, float gain) {
  const auto first = static_cast<std::size_t>(start * kRate);
  float last = 0.0f;
  for (std::size_t i = 0; i < static_cast<std::size_t>(0.06f * kRate) && first + i < t.s.size(); ++i) {
    const float time = static_cast<float>(i) / kRate;
    const float n = noise.next();
    const float high = n - last;  // a crude high-pass keeps it crisp
    last = n;
    t.s[first + i] += gain * high * std::exp(-time / 0.015f);
  }
}

void add_snare(Track& t, float start, Noise& noise) {
  const auto first = static_cast<std::size_t>(start * kRate);
  for (std::size_t i = 0; i < static_cast<std::size_t>(0.2f * kRate) && first + i < t.s.size(); ++i) {
    const float time = static_cast<float>(i) / kRate;
    t.s[first + i] += (0.5f * noise.next() + 0.3f * std::sin(kTau * 190.0f * time)) * std::exp(-time / 0.06f);
  }
}

}  // namespace

engine::ClipRef button_click() {
  return lazy_clip("button_click", 0.08f, 0.7f, [](Track& t) {
    for (std::size_t i = 0; i < t.s.size(); ++i) {
      const float time = static_cast<float>(i) / kRate;
      t.s[i] = (std::sin(kTau * 1800.0f * time) * 0.6f + std::sin(kTau * 900.0f * time) * 0.4f) *
               envelope(time, 0.001f, 0.012f);
    }
  });
}

engine::ClipRef countdown_go() {
  return lazy_clip("countdown_go", 0.9f, 0.6f, [](Track& t) {
    for (std::size_t i = 0; i < t.s.size(); ++i) {
      const float time = static_cast<float>(i) / kRate;
      const float phase = 880.0f * time;
      t.s[i] = (0.6f * square(phase) + 0.4f * square(phase * 1.5f)) * envelope(time, 0.01f, 0.35f);
    }
  });
}

engine::ClipRef crash() {
  return lazy_clip("crash", 1.2f, 0.9f, [](Track& t) {
    Noise noise;
    float low = 0.0f;
    for (std::size_t i = 0; i < t.s.size(); ++i) {
      const float time = static_cast<float>(i) / kRate;
      low += (noise.next() - low) * 0.08f;  // a rumbling low-passed noise
      const float thud = std::sin(kTau * (60.0f + 80.0f * std::exp(-time / 0.05f)) * time) * std::exp(-time / 0.2f);
      const float clatter = noise.next() * std::exp(-time / 0.08f) * 0.5f;
      // Smoothing shrinks the noise, hence the factor 3; the sum may pass 1, as pcm rescales it.
      t.s[i] = low * 3.0f * std::exp(-time / 0.4f) + thud + clatter;
    }
  });
}

engine::ClipRef win_fanfare() {
  return lazy_clip("win_fanfare", 2.2f, 0.8f, [](Track& t) {
    const int melody[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) add_note(t, 0.12f * static_cast<float>(i), 0.1f, melody[i], 0.5f, 1);
    // The closing chord enters just after the fourth short note, begun at 0.36 s; its tail ends at
    // 1.95 s, inside the track.
    add_note(t, 0.5f, 1.2f, 84, 0.6f, 1);
    add_note(t, 0.5f, 1.2f, 76, 0.4f, 2);
    add_note(t, 0.5f, 1.2f, 48, 0.5f, 0);
  });
}

engine::ClipRef menu_music() {
  // 8 bars of 4 beats at 120 beats a minute: 16 seconds that loop cleanly.
  return lazy_clip("menu_music", 16.0f, 0.8f, [](Track& t) {
    constexpr float beat = 0.5f;
    Noise noise;
    const int roots[] = {45, 41, 48, 43, 45, 41, 48, 43};  // A minor, F, C, G
    const int lead[] = {69, 72, 76, 74, 72, 69, 67, 69, 65, 69, 72, 74, 72, 69, 65, 64,
                        67, 72, 76, 79, 76, 74, 72, 71, 67, 71, 74, 76, 74, 71, 67, 69};
    for (int bar = 0; bar < 8; ++bar) {
      const float bar_start = static_cast<float>(bar) * 4.0f * beat;
      for (int eighth = 0; eighth < 8; ++eighth) {
        const float at = bar_start + static_cast<float>(eighth) * beat * 0.5f;
        const int note = roots[bar] + ((eighth % 4 == 3) ? 12 : 0);
        add_note(t, at, beat * 0.4f, note, 0.35f, 0);
        add_hat(t, at, noise, eighth % 2 ? 0.12f : 0.2f);
      }
      for (int b = 0; b < 4; ++b) {
        const float at = bar_start + static_cast<float>(b) * beat;
        if (b % 2 == 0) add_kick(t, at);
        else add_snare(t, at, noise);
        // The lead has 32 notes for 4 bars, so it plays twice; bar 5, beat 3 takes entries 14 and
        // 15.
        add_note(t, at, beat * 0.8f, lead[(bar % 4) * 8 + b * 2], 0.16f, 1);
        // The last of these starts at 15.75 s and its tail would reach 16.2 s, so add_note cuts it
        // at the track's end.
        add_note(t, at + beat * 0.5f, beat * 0.4f, lead[(bar % 4) * 8 + b * 2 + 1], 0.12f, 1);
      }
    }
  });
}

}  // namespace content::sounds
