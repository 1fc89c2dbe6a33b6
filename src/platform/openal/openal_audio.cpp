/*
 * Plays the game's sounds through one OpenAL device and context. The playback hooks first let the
 * AudioSystem base do its part, then act on the AL objects in Al: a lasting voice per source, a
 * shared pool for one-shots, and buffers uploaded on first use. Voices and one-shots own their
 * clip while a buffer only watches it, so a clip cannot expire while an AL source here still has
 * its buffer attached. frame_end must be called regularly, as it is what releases the clips of
 * finished one-shots and deletes expired buffers.
 */
#include "platform/openal/openal_audio.h"

#include "platform/log.h"
#include "platform/quiet_stderr.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace engine {
namespace {

constexpr std::size_t kOneShotVoices = 16;
constexpr int kSweepEveryFrames = 60;

// A game voice plays at the listener, unattenuated.
void make_flat(ALuint source) {
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
}

}  // namespace

struct OpenAlAudio::Al {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::string device_name;

  // The voice of one AudioSource; it holds the clip bound to it so the
  // clip's buffer outlives every voice that may still play it.
  struct Voice {
    ALuint source = 0;
    ClipRef bound;
  };
  std::unordered_map<std::uint32_t, Voice> voices;
  // Ids start at 1 because source_destroyed sets backend_id to 0 for a source that has no voice.
  std::uint32_t next_voice = 1;

  struct OneShot {
    ALuint source = 0;
    // Only compared, never dereferenced. source_destroyed clears it, so a later source at the same
    // address is not taken for this one.
    const AudioSource* owner = nullptr;
    ClipRef clip;
    std::uint64_t started = 0;
  };
  std::vector<OneShot> one_shots;
  std::uint64_t one_shot_counter = 0;

  struct Buffer {
    // Weak, so the cache keeps no clip alive and can tell that its clip is gone even when a new
    // one has the same address.
    std::weak_ptr<const AudioClip> clip;
    ALuint buffer = 0;
  };
  std::unordered_map<const AudioClip*, Buffer> buffers;
  int frames_since_sweep = 0;
  int errors_logged = 0;

  // The order matters: OpenAL refuses to delete a buffer that is attached to a source, so sources
  // go first. The context must stay current for these calls and be released before it is
  // destroyed; the device closes last.
  ~Al() {
    for (auto& [id, v] : voices) {
      alSourceStop(v.source);
      alDeleteSources(1, &v.source);
    }
    for (OneShot& o : one_shots) {
      alSourceStop(o.source);
      alDeleteSources(1, &o.source);
    }
    for (auto& [clip, b] : buffers) alDeleteBuffers(1, &b.buffer);
    alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
  }

  // The AL buffer of a clip, uploaded the first time; 0 if it cannot play.
  ALuint buffer_for(const ClipRef& clip, Log& log) {
    if (!clip) return 0;
    Buffer& b = buffers[clip.get()];
    if (b.buffer && b.clip.lock() == clip) return b.buffer;
    if (b.buffer) alDeleteBuffers(1, &b.buffer);  // an old clip at the same address
    b = Buffer{clip, 0};
    const std::vector<std::int16_t>& pcm = clip->pcm();
    // A refused clip keeps an entry with buffer 0, so each further attempt to play it is checked
    // and logged again.
    if (pcm.empty() || (clip->channels != 1 && clip->channels != 2) || clip->sample_rate <= 0) {
      log.error("clip \"{}\" cannot play: {} channels at {} Hz, {} samples", clip->name, clip->channels,
                clip->sample_rate, pcm.size());
      return 0;
    }
    alGenBuffers(1, &b.buffer);
    // The size is in bytes: 88200 values make 176400. OpenAL copies the data during the call.
    alBufferData(b.buffer, clip->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), clip->sample_rate);
    check(log, "uploading a clip");
    return b.buffer;
  }

  Voice* voice_of(const AudioSource& s) {
    const auto it = voices.find(s.backend_id);
    return it == voices.end() ? nullptr : &it->second;
  }

  Voice& ensure_voice(AudioSource& s) {
    if (Voice* v = voice_of(s)) return *v;
    s.backend_id = next_voice++;
    Voice& v = voices[s.backend_id];
    alGenSources(1, &v.source);
    make_flat(v.source);
    return v;
  }

  // A free one-shot voice, or the one that has played longest.
  OneShot& take_one_shot() {
    for (OneShot& o : one_shots) {
      ALint state = AL_STOPPED;
      alGetSourcei(o.source, AL_SOURCE_STATE, &state);
      if (state != AL_PLAYING) return o;
    }
    if (one_shots.size() < kOneShotVoices) {
      // The reference points into a vector, so it holds only until a later call adds another
      // voice.
      OneShot& o = one_shots.emplace_back();
      alGenSources(1, &o.source);
      make_flat(o.source);
      return o;
    }
    // Reached only when all 16 voices are playing: a 17th sound takes the one with the lowest
    // `started`. It is stopped first because OpenAL rejects a buffer change on a playing source.
    OneShot& oldest = *std::min_element(one_shots.begin(), one_shots.end(),
                                        [](const OneShot& a, const OneShot& b) { return a.started < b.started; });
    alSourceStop(oldest.source);
    return oldest;
  }

  void check(Log& log, const char* where) {
    // Reading the error also clears it, and it may stem from a call earlier than the one `where`
    // names. After eight lines, errors are still cleared but no longer logged.
    const ALenum e = alGetError();
    if (e == AL_NO_ERROR) return;
    if (errors_logged++ < 8) log.error("OpenAL error 0x{:04x} while {}", static_cast<unsigned>(e), where);
  }
};

OpenAlAudio::OpenAlAudio(World& world) : AudioSystem(world), al_(std::make_unique<Al>()) {}

OpenAlAudio::~OpenAlAudio() = default;

std::unique_ptr<OpenAlAudio> OpenAlAudio::open(World& world, const std::string& device) {
  ALCdevice* dev = nullptr;
  {
    QuietStderr quiet;
    dev = alcOpenDevice(device.empty() ? nullptr : device.c_str());
  }
  if (!dev) {
    world.log().info("no audio device{}: the game runs silent",
                     device.empty() ? std::string() : fmt::format(" \"{}\"", device));
    return nullptr;
  }
  ALCcontext* ctx = alcCreateContext(dev, nullptr);
  // The device and context are still plain locals here, so a failure has to undo them by hand; ~Al
  // takes over once the fields are set below.
  if (!ctx || alcMakeContextCurrent(ctx) != ALC_TRUE) {
    world.log().info("the audio device gives no OpenAL context: the game runs silent");
    if (ctx) alcDestroyContext(ctx);
    alcCloseDevice(dev);
    return nullptr;
  }
  std::unique_ptr<OpenAlAudio> audio(new OpenAlAudio(world));
  audio->al_->device = dev;
  audio->al_->context = ctx;
  const ALCchar* name = alcGetString(dev, ALC_DEVICE_SPECIFIER);
  audio->al_->device_name = name ? name : "";
  // A new context starts with a listener gain of 1, so the volume held by the base class has to be
  // passed on.
  alListenerf(AL_GAIN, audio->listener_volume());
  world.log().info("audio: {}", audio->al_->device_name);
  return audio;
}

std::unique_ptr<AudioSystem> open_audio(World& world, const std::string& device) {
  if (auto audio = OpenAlAudio::open(world, device)) return audio;
  return std::make_unique<AudioSystem>(world);
}

void OpenAlAudio::set_listener_volume(float v) {
  AudioSystem::set_listener_volume(v);
  alListenerf(AL_GAIN, listener_volume());
}

void OpenAlAudio::source_play(AudioSource& source) {
  AudioSystem::source_play(source);
  if (!source.clip) {
    if (Al::Voice* v = al_->voice_of(source)) alSourceStop(v->source);
    return;
  }
  const ALuint buffer = al_->buffer_for(source.clip, world_.log());
  if (!buffer) return;
  Al::Voice& v = al_->ensure_voice(source);
  // The voice must stop before its buffer can change. `bound` lets go of the old clip only after
  // that clip's buffer has been detached.
  alSourceStop(v.source);
  alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
  v.bound = source.clip;
  alSourcei(v.source, AL_LOOPING, source.loop ? AL_TRUE : AL_FALSE);
  alSourcef(v.source, AL_GAIN, source.volume());
  alSourcef(v.source, AL_PITCH, source.pitch());
  alSourcePlay(v.source);
  al_->check(world_.log(), "playing a sound");
}

void OpenAlAudio::source_stop(AudioSource& source) {
  AudioSystem::source_stop(source);
  if (Al::Voice* v = al_->voice_of(source)) alSourceStop(v->source);
}

void OpenAlAudio::source_one_shot(AudioSource& source, const ClipRef& clip, float volume) {
  AudioSystem::source_one_shot(source, clip, volume);
  const ALuint buffer = al_->buffer_for(clip, world_.log());
  if (!buffer) return;
  Al::OneShot& o = al_->take_one_shot();
  alSourcei(o.source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(o.source, AL_LOOPING, AL_FALSE);
  // The gain is `volume` alone, without source.volume(). Pitch is fixed at the start, since
  // source_changed does not reach one-shots.
  alSourcef(o.source, AL_GAIN, volume);
  alSourcef(o.source, AL_PITCH, source.pitch());
  alSourcePlay(o.source);
  o.owner = &source;
  o.clip = clip;
  o.started = ++al_->one_shot_counter;
  al_->check(world_.log(), "playing a one-shot");
}

void OpenAlAudio::source_changed(AudioSource& source) {
  AudioSystem::source_changed(source);
  if (Al::Voice* v = al_->voice_of(source)) {
    alSourcef(v->source, AL_GAIN, source.volume());
    alSourcef(v->source, AL_PITCH, source.pitch());
  }
}

void OpenAlAudio::source_destroyed(AudioSource& source) {
  AudioSystem::source_destroyed(source);
  // Its one-shots end with it, as its own sound does.
  for (Al::OneShot& o : al_->one_shots) {
    if (o.owner != &source) continue;
    alSourceStop(o.source);
    // The clip stays held because the stopped AL source still has its buffer attached; frame_end
    // or the voice's next one-shot replaces it.
    o.owner = nullptr;
  }
  const auto it = al_->voices.find(source.backend_id);
  if (it == al_->voices.end()) return;
  alSourceStop(it->second.source);
  alDeleteSources(1, &it->second.source);
  al_->voices.erase(it);
  source.backend_id = 0;
}

void OpenAlAudio::frame_end() {
  if (++al_->frames_since_sweep < kSweepEveryFrames) return;
  al_->frames_since_sweep = 0;
  for (Al::OneShot& o : al_->one_shots) {
    ALint state = AL_STOPPED;
    alGetSourcei(o.source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) continue;
    // Detaching comes before the clip is released, so if this was the last holder, the loop below
    // can delete the buffer in the same sweep.
    alSourcei(o.source, AL_BUFFER, 0);
    o.clip.reset();
    o.owner = nullptr;
  }
  for (auto it = al_->buffers.begin(); it != al_->buffers.end();) {
    if (!it->second.clip.expired()) {
      ++it;
      continue;
    }
    // Entries of refused clips hold buffer 0, which OpenAL ignores here.
    alDeleteBuffers(1, &it->second.buffer);
    it = al_->buffers.erase(it);
  }
  al_->check(world_.log(), "freeing sounds");
}

const std::string& OpenAlAudio::device_name() const { return al_->device_name; }

// Asks OpenAL and not the AudioSource, so it shows which settings took effect. Without a voice the
// defaults are returned, with `exists` false.
AlVoiceState OpenAlAudio::voice(const AudioSource& source) const {
  AlVoiceState s;
  const Al::Voice* v = al_->voice_of(source);
  if (!v) return s;
  s.exists = true;
  ALint state = AL_STOPPED;
  ALint looping = AL_FALSE;
  alGetSourcei(v->source, AL_SOURCE_STATE, &state);
  alGetSourcei(v->source, AL_LOOPING, &looping);
  alGetSourcef(v->source, AL_GAIN, &s.gain);
  alGetSourcef(v->source, AL_PITCH, &s.pitch);
  s.playing = state == AL_PLAYING;
  s.looping = looping == AL_TRUE;
  return s;
}

int OpenAlAudio::one_shots_playing() const {
  int n = 0;
  for (const Al::OneShot& o : al_->one_shots) {
    ALint state = AL_STOPPED;
    alGetSourcei(o.source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) ++n;
  }
  return n;
}

std::size_t OpenAlAudio::buffers() const { return al_->buffers.size(); }

float OpenAlAudio::listener_gain() const {
  ALfloat gain = 0.0f;
  alGetListenerf(AL_GAIN, &gain);
  return gain;
}

}  // namespace engine
