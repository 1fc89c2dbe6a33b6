// The level object kinds that are more than a shape with a collider: the
// loop (three quarters of track whose colliders a LoopGate switches as the
// bike goes round) and the sign (a board on posts with words painted on it
// in the game's font). The level builder calls these for objects of those
// kinds; what they build is described in resources/levels/README.md.
#pragma once

#include "content/level_format.h"
#include "platform/render.h"
#include "platform/scene.h"

#include <string_view>

namespace content {

/// Builds a loop on `o`, which stands at the loop's foot: a ring of track
/// of `d.radius` (riding surface) and `d.depth` in `d.material`, in three
/// quarters with mesh colliders on the "Loop" layer, and the LoopGate that
/// switches them. The riding surface meets the ground at the foot, so the
/// ground runs on under the loop.
void build_loop(engine::Object& o, const LevelObject& d);

/// The outline of a stretch of loop track (a ring sector between the
/// riding radius and `radius` + `thickness`), from `from` to `to` degrees
/// around the loop (0 at the foot, 90 on the far side, 180 at the top),
/// with the foot at the origin; counter-clockwise, for meshes::extrude.
std::vector<engine::Vec2> loop_outline(float radius, float thickness, float from, float to);

/// Builds a sign on `o`: a board of `d.size` centred on `o`, facing the
/// camera (-z), with `d.text` painted on its face, on two posts down to
/// 3 m below the board, in `d.material`. It has no collider.
void build_sign(engine::Object& o, const LevelObject& d);

/// The face of a sign: `text` (lines broken at '\n' and where it must wrap)
/// in the game's bold font, dark on a pale board with a border, as large
/// as fits; `width` by `height` pixels.
engine::TextureRef sign_face(std::string_view text, int width, int height);

}  // namespace content
