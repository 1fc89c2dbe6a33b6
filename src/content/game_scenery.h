// The Game scene's scenery: the skies of mode 1, the far mountains and
// clouds every mode has, mode 1's meadows, mode 2's stunt park with its
// three sets of textures, mode 3's coast, and the victory effects of modes
// 2 and 3. Everything it makes is drawn only; none of it collides.
//
// The ride camera looks along +z from about 24 m in front of the lane with
// a narrow lens, so the scenery is laid out in layers behind the lane (z >
// 5): props on a floor a little below the course, hills, then the
// mountains, all fading into the sky's horizon with distance.
#pragma once

#include "platform/render.h"
#include "platform/scene.h"

#include <vector>

namespace content::scenery {

/// The six sky materials (day, sunset, cold, overcast, dawn, night).
std::vector<engine::MaterialRef> make_skies();
/// Three sets of six scenery textures (meadow, canyon, winter), each in the
/// order of the scenery materials: far hills, near hills, foliage, posts and
/// fences, stands, the yard's floor.
std::vector<engine::TextureRef> make_scenery_textures();
/// The show ramps' texture of each set.
std::vector<engine::TextureRef> make_ramp_textures();
/// The six scenery materials, showing the first set of `textures`.
std::vector<engine::MaterialRef> make_scenery_materials(const std::vector<engine::TextureRef>& textures);
/// The three ramp materials, showing the first of `ramp_textures`.
std::vector<engine::MaterialRef> make_ramp_materials(const std::vector<engine::TextureRef>& ramp_textures);

/// "Backdrop": the mountains on the horizon and the clouds above them,
/// behind every mode and the menus. It keeps the distance haze the colour
/// of the current sky's horizon, so far things fade into the sky.
engine::Object& build_backdrop(engine::Scene& scene);
/// "Meadows": mode 1's rolling pastures, trees, hedges and farms, shown
/// while neither `env` (mode 2) nor `water` (mode 3) is: in mode 1 and the
/// menus. The switch lives on `backdrop`.
engine::Object& build_meadows(engine::Scene& scene, engine::Object& backdrop, engine::Object& env,
                              engine::Object& water);
/// "Env", hidden: mode 2's stunt park behind the course (stands, floodlights,
/// show ramps, a loop, containers, fences and hills), painted with the six
/// scenery and three ramp materials.
engine::Object& build_env(engine::Scene& scene, const std::vector<engine::MaterialRef>& scenery,
                          const std::vector<engine::MaterialRef>& ramps);
/// "Envwater", hidden: mode 3's sea with its islands, headlands, boats and
/// a lighthouse.
engine::Object& build_water(engine::Scene& scene);
/// "victoryeffects1", hidden: mode 2's fireworks, in front of `lens`.
engine::Object& build_fireworks(engine::Object& lens);
/// "victoryeffects2", hidden: mode 3's spray and confetti, in front of `lens`.
engine::Object& build_spray(engine::Object& lens);

}  // namespace content::scenery
