/*
 * Makes clip samples on demand and keeps each source's play state, telling the world's AudioSystem
 * about changes when there is one. A source updates its own fields before calling a hook, so the
 * hook sees the new state. The base hooks at most add a start to a bounded history.
 */
#include "platform/audio.h"

#include <algorithm>
#include <utility>

namespace engine {

const std::vector<std::int16_t>& AudioClip::pcm() const {
  // prepare() has emptied `make` by now, so the samples can only come from the future; get()
  // blocks until the worker is done.
  if (made.valid()) {
    samples = made.get();
    made = {};
  } else if (make) {
    // Emptying `make` before the call means it runs once and its captures are freed afterwards.
    samples = std::exchange(make, nullptr)();
  }
  return samples;
}

void AudioClip::prepare() const {
  if (!make || made.valid()) return;
  made = std::async(std::launch::async, std::exchange(make, nullptr)).share();
}

AudioSystem* AudioSource::system() const { return world().find<AudioSystem>(); }

void AudioSource::set_volume(float v) {
  v = std::clamp(v, 0.0f, 1.0f);
  if (v == volume_) return;
  volume_ = v;
  if (AudioSystem* s = system()) s->source_changed(*this);
}

void AudioSource::set_pitch(float p) {
  p = std::clamp(p, 0.01f, 4.0f);
  if (p == pitch_) return;
  pitch_ = p;
  if (AudioSystem* s = system()) s->source_changed(*this);
}

void AudioSource::play() {
  if (!is_active_and_enabled()) return;  // an inactive source stays silent
  ++play_count_;
  // Without a clip the call is still counted and passed on, but nothing is playing.
  playing_ = clip != nullptr;
  play_started_ = world().time().real_time();
  if (AudioSystem* s = system()) s->source_play(*this);
}

void AudioSource::stop() {
  if (!playing_) return;
  playing_ = false;
  if (AudioSystem* s = system()) s->source_stop(*this);
}

void AudioSource::play_one_shot(ClipRef one_shot, float volume_scale) {
  if (!is_active_and_enabled() || !one_shot) return;
  ++one_shot_count_;
  last_one_shot_ = one_shot;
  if (AudioSystem* s = system()) s->source_one_shot(*this, one_shot, volume_ * std::clamp(volume_scale, 0.0f, 1.0f));
}

void AudioSource::on_enable() {
  if (play_on_enable && clip) play();
}

void AudioSource::on_disable() { stop(); }

void AudioSource::on_destroy() {
  if (AudioSystem* s = system()) s->source_destroyed(*this);
}

void AudioSource::update() {
  // A single play ends by itself once its clip has run out.
  if (playing_ && !loop && clip) {
    // A 3 s clip at pitch 2 ends after 1.5 s of real time; set_pitch keeps the divisor at 0.01 or
    // more.
    const double length = static_cast<double>(clip->length()) / static_cast<double>(pitch_);
    if (world().time().real_time() - play_started_ >= length) playing_ = false;
  }
}

void AudioSystem::set_listener_volume(float v) { listener_volume_ = std::clamp(v, 0.0f, 1.0f); }

int AudioSystem::times_played(std::string_view clip_name) const {
  return static_cast<int>(
      std::count_if(history_.begin(), history_.end(), [&](const PlayedSound& p) { return p.clip == clip_name; }));
}

void AudioSystem::remember(const AudioSource& source, const ClipRef& clip, bool one_shot) {
  // Dropping the oldest 5000 at once keeps erases rare; times_played() then no longer counts them.
  if (history_.size() >= 10000) history_.erase(history_.begin(), history_.begin() + 5000);
  history_.push_back(
      PlayedSound{source.object().name(), clip ? clip->name : std::string(), one_shot, world_.time().frame()});
}

void AudioSystem::source_play(AudioSource& source) { remember(source, source.clip, false); }

void AudioSystem::source_stop(AudioSource&) {}

void AudioSystem::source_one_shot(AudioSource& source, const ClipRef& clip, float) { remember(source, clip, true); }

}  // namespace engine
