// The OpenAL backend, on OpenAL Soft's silent "null" output where the
// machine has no sound card, and the null audio it falls back to.
#include "platform/openal/openal_audio.h"
#include "platform/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using engine::AudioSource;
using engine::ClipRef;

// Builds a sine clip in memory, so no sound file is needed. The peak of 8000 stays well inside a
// 16-bit sample, and the name is what the tests later look for in the play history.
ClipRef tone(const char* name, float seconds) {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = name;
  // The length follows the clip's own default sample rate, and the cast cuts a fractional sample
  // off, so the clip is never longer than asked for.
  clip->samples.resize(static_cast<std::size_t>(seconds * static_cast<float>(clip->sample_rate)));
  for (std::size_t i = 0; i < clip->samples.size(); ++i)
    clip->samples[i] = static_cast<std::int16_t>(8000.0 * std::sin(static_cast<double>(i) * 0.06));
  return clip;
}

engine::WorldConfig quiet() { return engine::WorldConfig{}; }

// OpenAL Soft reads its drivers once, when it first opens a device: before
// any test of this program does.
const bool kNullOutput = ::setenv("ALSOFT_DRIVERS", "null", 1) == 0;

// Asks for a device that cannot exist and then plays through whatever comes back. The game code
// above the audio system must notice no difference: the same calls work and the same plays are
// counted.
TEST(OpenAlAudio, WithoutADeviceTheGameRunsOnTheNullAudio) {
  engine::World world(quiet());
  world.log().set_echo(false);
  auto audio = engine::open_audio(world, "no such device");
  // This check has to come before the install below, which moves the pointer away and leaves
  // nothing here to inspect.
  EXPECT_EQ(dynamic_cast<engine::OpenAlAudio*>(audio.get()), nullptr);
  EXPECT_EQ(world.log().lines().size(), 1u);
  EXPECT_TRUE(world.log().contains("no audio device \"no such device\""));
  world.install_service<engine::AudioSystem>(std::move(audio));

  auto& source = world.scene().create("Menu").add_component<AudioSource>();
  source.clip = tone("click", 0.2f);
  source.play();
  // Muting the listener must not end a sound: the source still counts as playing afterwards.
  world.audio().set_listener_volume(0.0f);
  EXPECT_TRUE(source.is_playing());
  EXPECT_EQ(world.audio().times_played("click"), 1);
  EXPECT_EQ(world.audio().listener_volume(), 0.0f);
}

// Installs a real OpenAL backend in a fresh world for each test. The world owns the backend; al_
// only borrows it, to reach the calls that the general audio interface does not offer.
class OpenAlNullOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kNullOutput);
    world_.log().set_echo(false);
    auto audio = engine::OpenAlAudio::open(world_);
    // GTEST_SKIP returns from SetUp and the test body is then not run, so no test gets to use al_
    // while it is still null.
    if (!audio) GTEST_SKIP() << "OpenAL Soft's null output is not available";
    al_ = &world_.install_service<engine::AudioSystem>(std::move(audio));
  }
  engine::World world_{quiet()};
  engine::OpenAlAudio* al_ = nullptr;
};

TEST_F(OpenAlNullOutput, SourcesPlayThroughOpenAlAndKeepTheirState) {
  engine::Object& bike = world_.scene().create("MotoCS(Clone)");
  auto& engine_sound = bike.add_component<AudioSource>();
  ClipRef idle = tone("idle", 1.0f);
  ClipRef boost = tone("boost", 0.5f);
  engine_sound.clip = idle;
  engine_sound.loop = true;
  engine_sound.play();
  // A voice state is a snapshot held by value. It does not follow later changes, which is why it
  // is fetched again after the volume and pitch are set.
  engine::AlVoiceState v = al_->voice(engine_sound);
  EXPECT_TRUE(v.exists && v.playing && v.looping);

  engine_sound.set_volume(0.5f);
  engine_sound.set_pitch(1.5f);
  v = al_->voice(engine_sound);
  EXPECT_FLOAT_EQ(v.gain, 0.5f);
  EXPECT_FLOAT_EQ(v.pitch, 1.5f);

  engine_sound.play_one_shot(boost, 0.5f);
  EXPECT_EQ(al_->one_shots_playing(), 1);
  EXPECT_TRUE(al_->voice(engine_sound).playing) << "a one-shot plays over the source's own sound";
  // One buffer for each clip played so far, idle and boost.
  EXPECT_EQ(al_->buffers(), 2u);

  al_->set_listener_volume(0.25f);
  EXPECT_FLOAT_EQ(al_->listener_gain(), 0.25f);

  engine_sound.stop();
  EXPECT_FALSE(al_->voice(engine_sound).playing);
  EXPECT_FALSE(engine_sound.is_playing());

  // What the null audio records, this one records too.
  ASSERT_EQ(al_->history().size(), 2u);
  EXPECT_EQ(al_->history()[0].clip, "idle");
  EXPECT_FALSE(al_->history()[0].one_shot);
  EXPECT_EQ(al_->history()[1].clip, "boost");
  EXPECT_TRUE(al_->history()[1].one_shot);
  EXPECT_EQ(al_->listener_volume(), 0.25f);
  EXPECT_EQ(world_.log().count(engine::LogLevel::error), 0u);
}

// Follows two lifetimes separately: one-shots go with the source that started them, while buffers
// go once nothing holds their clip.
TEST_F(OpenAlNullOutput, DestroyedSourcesAndDroppedClipsLeaveOpenAl) {
  engine::Object& crash = world_.scene().create("Crash");
  auto& source = crash.add_component<AudioSource>();
  ClipRef thud = tone("thud", 1.0f);
  source.clip = thud;
  source.play();
  // The test keeps no reference to this clip, unlike thud, which it has to let go of itself before
  // the buffer count can reach zero.
  source.play_one_shot(tone("glass", 1.0f));
  EXPECT_EQ(al_->one_shots_playing(), 1);
  world_.scene().destroy(crash);
  world_.run_frame();
  EXPECT_EQ(al_->one_shots_playing(), 0) << "a source's one-shots end with it";
  thud.reset();
  // Runs many frames before looking, so the test asks only that the buffers go in that time and
  // does not tie the backend to a particular frame.
  for (int i = 0; i < 60; ++i) world_.run_frame();
  EXPECT_EQ(al_->buffers(), 0u);
}

}  // namespace
