// The app's scene list: index and name of every scene and the code that
// builds it. Scene 0 is the one the app starts with.
#pragma once

#include "platform/scene.h"

#include <vector>

namespace content {

std::vector<engine::SceneDefinition> scene_list();

}  // namespace content
