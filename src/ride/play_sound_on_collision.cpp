#include "ride/play_sound_on_collision.h"

#include "platform/physics.h"
#include "platform/random.h"

void PlaySoundOnCollision::awake() { _AudioSource = object().get_component<engine::AudioSource>(); }

void PlaySoundOnCollision::on_collision_enter(const engine::Collision&) {
  // Content is expected to give at least one clip; with none, or without a
  // source, there is nothing to play.
  if (_AudioToPlay.empty() || !_AudioSource) return;
  const int pick = random().range(0, static_cast<int>(_AudioToPlay.size()));
  _AudioSource->play_one_shot(_AudioToPlay[static_cast<std::size_t>(pick)]);
}
