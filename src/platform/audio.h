// Sound: clips of PCM samples, sources that play them, one listener volume.
//
// A source keeps its whole state here (clip, loop, volume, pitch, playing,
// the one-shots it played), so headless runs and tests see exactly what a
// player would hear. The installed AudioSystem is told about every change;
// the null one only records, the OpenAL one plays.
#pragma once

#include "platform/scene.h"
#include "platform/world.h"

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// Sound data: interleaved signed 16-bit samples. Immutable once shared.
///
/// A clip that is costly to make (synthesised music) can leave its samples
/// to `make`, with its length given up front in `frames`: the samples are
/// made the first time a backend that plays sound asks for them (pcm()), so
/// a run that hears nothing (headless) never makes them.
struct AudioClip {
  std::string name;
  int sample_rate = 44100;
  int channels = 1;
  /// The samples; empty until pcm() has run for a clip made by `make`.
  mutable std::vector<std::int16_t> samples;
  std::size_t frames = 0;  ///< with `make`: samples per channel it will make (0: none promised)
  /// Makes the samples (called once, by pcm(); then let go of).
  mutable std::function<std::vector<std::int16_t>()> make;
  mutable std::shared_future<std::vector<std::int16_t>> made;  ///< started by prepare()

  /// The samples, made now if they were left to `make` (or waited for, if
  /// prepare() started them). Main thread only.
  const std::vector<std::int16_t>& pcm() const;
  /// Starts making the samples on a worker thread (for a clip left to
  /// `make`), so that pcm() finds them ready instead of stopping a frame.
  /// `make` must not touch anything but its own captures.
  void prepare() const;
  /// Length in seconds.
  float length() const {
    const std::size_t count = samples.empty() ? frames * static_cast<std::size_t>(channels) : samples.size();
    return count == 0 ? 0.0f : static_cast<float>(count) / static_cast<float>(channels * sample_rate);
  }
};
using ClipRef = std::shared_ptr<const AudioClip>;

class AudioSystem;

/// A sound emitter on an object. Disabling it (or hiding its object) stops
/// it; enabling it plays its clip when play_on_enable is set.
class AudioSource : public Component {
 public:
  ClipRef clip;                 ///< what play() plays
  bool loop = false;            ///< play() repeats the clip until stop()
  bool play_on_enable = false;  ///< play() whenever the source becomes active

  float volume() const { return volume_; }
  void set_volume(float v);  ///< clamped to [0, 1]
  float pitch() const { return pitch_; }
  void set_pitch(float p);  ///< playback speed factor, clamped to [0.01, 4]

  /// Plays `clip` from the start (restarts it if playing).
  void play();
  void stop();
  /// True while play() is sounding: a looping clip until stopped, a single
  /// one until its length has passed (at its pitch).
  bool is_playing() const { return playing_; }
  /// Plays `clip` once over whatever else this source plays, at this
  /// source's volume times `volume_scale`.
  void play_one_shot(ClipRef one_shot, float volume_scale = 1.0f);

  /// Times play() and play_one_shot() were called (tests read these).
  int play_count() const { return play_count_; }
  int one_shot_count() const { return one_shot_count_; }
  const ClipRef& last_one_shot() const { return last_one_shot_; }

  /// Backend's handle for this source (0: none yet). Set by the backend.
  std::uint32_t backend_id = 0;

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;
  void update() override;

 private:
  AudioSystem* system() const;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool playing_ = false;
  double play_started_ = 0.0;
  int play_count_ = 0;
  int one_shot_count_ = 0;
  ClipRef last_one_shot_;
};

/// One sound that started, for tests and headless reports.
struct PlayedSound {
  std::string source;  ///< the source's object name
  std::string clip;    ///< the clip's name
  bool one_shot;
  std::uint64_t frame;
};

/// The audio facility. This base class is the null backend: it keeps the
/// listener volume and a history of what played. Backends override the
/// source_* hooks to make it heard.
class AudioSystem : public System {
 public:
  /// Found through the world's registry (World::install_service<AudioSystem>).
  using ServiceInterface = AudioSystem;
  explicit AudioSystem(World& world) : world_(world) {}

  /// True when sounds are heard (a device is open): then clips that are
  /// costly to make are worth preparing ahead. The null backend hears nothing.
  virtual bool audible() const { return false; }

  /// The global listener volume in [0, 1] (the sound switch).
  float listener_volume() const { return listener_volume_; }
  virtual void set_listener_volume(float v);

  /// Every play and one-shot so far, oldest first (bounded).
  const std::vector<PlayedSound>& history() const { return history_; }
  /// Number of times a clip of that name started playing.
  int times_played(std::string_view clip_name) const;

  // Called by AudioSource; backends override and call the base.
  virtual void source_play(AudioSource& source);
  virtual void source_stop(AudioSource& source);
  virtual void source_one_shot(AudioSource& source, const ClipRef& clip, float volume);
  virtual void source_changed(AudioSource& /*source*/) {}  ///< volume or pitch
  virtual void source_destroyed(AudioSource& /*source*/) {}

 protected:
  World& world_;

 private:
  void remember(const AudioSource& source, const ClipRef& clip, bool one_shot);
  float listener_volume_ = 1.0f;
  std::vector<PlayedSound> history_;
};

}  // namespace engine
