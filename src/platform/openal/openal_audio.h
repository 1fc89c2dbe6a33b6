// Sound through OpenAL Soft: one AL source for every AudioSource that has
// played, one AL buffer for every clip (uploaded the first time it plays,
// freed once the game lets go of it), a small pool of voices for one-shots
// over whatever a source plays, and the listener's gain as the game's sound
// switch.
//
// Everything the null AudioSystem keeps (listener volume, the history of
// what played) is kept here too, so a windowed run reports what it played
// exactly like a headless one. The game's sounds are not placed in space:
// every voice plays at the listener. OpenAL has one current context per
// process, so one OpenAlAudio lives at a time.
#pragma once

#include "platform/audio.h"

#include <memory>
#include <string>

namespace engine {

/// What OpenAL itself says about the voice of an AudioSource (for tests).
struct AlVoiceState {
  bool exists = false;   ///< the source has an AL voice
  bool playing = false;  ///< AL_PLAYING
  bool looping = false;
  float gain = 0.0f;
  float pitch = 0.0f;
};

class OpenAlAudio : public AudioSystem {
 public:
  /// Opens `device` (empty: the system's default). Returns nullptr after
  /// one log line if no device opens (no sound card, CI).
  static std::unique_ptr<OpenAlAudio> open(World& world, const std::string& device = {});
  ~OpenAlAudio() override;
  OpenAlAudio(const OpenAlAudio&) = delete;
  OpenAlAudio& operator=(const OpenAlAudio&) = delete;

  // The AudioSystem hooks: each keeps the base class's state, then plays.
  bool audible() const override { return true; }
  void set_listener_volume(float v) override;
  void source_play(AudioSource& source) override;
  void source_stop(AudioSource& source) override;
  void source_one_shot(AudioSource& source, const ClipRef& clip, float volume) override;
  void source_changed(AudioSource& source) override;
  void source_destroyed(AudioSource& source) override;
  /// Lets go of finished one-shots and of buffers whose clips are gone.
  void frame_end() override;

  /// The device's name as OpenAL reports it.
  const std::string& device_name() const;
  AlVoiceState voice(const AudioSource& source) const;
  /// One-shot voices sounding now.
  int one_shots_playing() const;
  /// Clips held as AL buffers now.
  std::size_t buffers() const;
  /// AL_GAIN of the listener.
  float listener_gain() const;

 private:
  struct Al;
  explicit OpenAlAudio(World& world);
  std::unique_ptr<Al> al_;
};

/// The audio of a windowed run: OpenAL when a device opens, else the null
/// AudioSystem (after OpenAlAudio::open's log line).
std::unique_ptr<AudioSystem> open_audio(World& world, const std::string& device = {});

}  // namespace engine
