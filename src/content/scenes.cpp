#include "content/scenes.h"

#include "content/analytics_objects.h"

namespace content {

std::vector<engine::SceneDefinition> scene_list() {
  return {
      engine::SceneDefinition{"Boot", [](engine::Scene& scene) { add_analytics_objects(scene); }},
  };
}

}  // namespace content
