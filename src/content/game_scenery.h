// The Game scene's scenery: the skies of mode 1, the scenery of mode 2 with
// its three sets of textures, the sea of mode 3, the backdrop every mode
// has, and the victory effects of modes 2 and 3. Everything it makes is
// drawn only; none of it collides.
#pragma once

#include "platform/render.h"
#include "platform/scene.h"

#include <vector>

namespace content::scenery {

/// The six sky materials (day, sunset, cold, overcast, dawn, night).
std::vector<engine::MaterialRef> make_skies();
/// Three sets of six scenery textures (meadow, canyon, winter), each in the
/// order of the scenery materials: far hills, near hills, foliage, posts and
/// fences, buildings, the ground strip.
std::vector<engine::TextureRef> make_scenery_textures();
/// The ramps' texture of each set.
std::vector<engine::TextureRef> make_ramp_textures();
/// The six scenery materials, showing the first set of `textures`.
std::vector<engine::MaterialRef> make_scenery_materials(const std::vector<engine::TextureRef>& textures);
/// The three ramp materials, showing the first of `ramp_textures`.
std::vector<engine::MaterialRef> make_ramp_materials(const std::vector<engine::TextureRef>& ramp_textures);

/// "Backdrop": the valley far below the course and the mountains on the
/// horizon, behind every mode and the menus.
engine::Object& build_backdrop(engine::Scene& scene);
/// "Env", hidden: mode 2's hills, trees, fences, tents and show ramps behind
/// the course, painted with the six scenery and three ramp materials.
engine::Object& build_env(engine::Scene& scene, const std::vector<engine::MaterialRef>& scenery,
                          const std::vector<engine::MaterialRef>& ramps);
/// "Envwater", hidden: mode 3's sea and its far islands.
engine::Object& build_water(engine::Scene& scene);
/// "victoryeffects1", hidden: mode 2's fireworks, in front of `lens`.
engine::Object& build_fireworks(engine::Object& lens);
/// "victoryeffects2", hidden: mode 3's spray and confetti, in front of `lens`.
engine::Object& build_spray(engine::Object& lens);

}  // namespace content::scenery
