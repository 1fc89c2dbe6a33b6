#include "content/scenes.h"

namespace content {

std::vector<engine::SceneDefinition> scene_list() {
  return {
      engine::SceneDefinition{"Boot", [](engine::Scene&) {}},
  };
}

}  // namespace content
