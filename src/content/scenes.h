// The app's scene list: index and name of every scene and the code that
// builds it. Scene 0 is the one the app starts with.
#pragma once

#include "content/ad_objects.h"
#include "platform/scene.h"

#include <vector>

namespace content {

/// What the command line sets in the scenes.
struct SceneSettings {
  AdSettings ads;  ///< the ad objects of the first scene
};

std::vector<engine::SceneDefinition> scene_list(const SceneSettings& settings = {});

/// The objects that live for the whole run (the ad facade with its manager,
/// the analytics start-up), as the first scene makes them.
void add_lasting_objects(engine::Scene& scene, const SceneSettings& settings = {});

}  // namespace content
