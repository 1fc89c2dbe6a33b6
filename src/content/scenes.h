// The app's scene list: index and name of every scene and the code that
// builds it. Scene 0 is the one the app starts with.
#pragma once

#include "platform/scene.h"

#include <vector>

namespace content {

std::vector<engine::SceneDefinition> scene_list();

/// The objects that live for the whole run (the ad facade, the analytics
/// start-up), as the first scene makes them.
void add_lasting_objects(engine::Scene& scene);

}  // namespace content
