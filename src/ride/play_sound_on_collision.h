// PlaySoundOnCollision: plays one of its clips, picked at random, whenever a
// contact of its object begins (a clang when the bike hits a barrel).
#pragma once

#include "platform/audio.h"
#include "platform/scene.h"

#include <vector>

class PlaySoundOnCollision : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> _AudioSource;  ///< the object's own source, taken at creation
  std::vector<engine::ClipRef> _AudioToPlay;     ///< scene: the clips to choose from

  void awake() override;
  void on_collision_enter(const engine::Collision& collision) override;
};
