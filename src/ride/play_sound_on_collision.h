// PlaySoundOnCollision: plays one of its clips, picked at random, over
// whatever its object's audio source is playing, whenever a contact of its
// object begins (a crate thuds when the bike hits it).
#pragma once

#include "platform/audio.h"
#include "platform/scene.h"

#include <vector>

class PlaySoundOnCollision : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> _AudioSource;  ///< the object's own source, taken at creation
  std::vector<engine::ClipRef> _AudioToPlay;      ///< scene: the clips to choose from (at least one)

  void awake() override;
  void on_collision_enter(const engine::Collision& collision) override;
};
