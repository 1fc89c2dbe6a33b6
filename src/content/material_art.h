// The surfaces of the world, painted in code: the riding surfaces with their
// edges and the earth beneath them, wood, metal, stone and the rest of the
// level palette, and the scenery's own surfaces. Each function makes a fresh
// texture of its name and size at once and paints it (a few milliseconds)
// when its pixels are first needed: ahead of that on the renderer's worker
// while the game draws, never in a headless ride. The palette and the
// scenery make each one once and share it.
//
// Texture layouts, so meshes can map them:
//   tiling        repeat in u and v; one repeat covers the metres given
//   lip           u repeats along the edge of a riding surface; v runs from
//                 the top of the edge (0) to the bottom of the fringe (1),
//                 where the texels turn see-through (the renderer cuts them)
//   earth         u repeats; v runs from the surface (0) to kEarthDepth
//                 metres below it (1), darkening into the deep
#pragma once

#include "platform/render.h"

namespace content::art {

/// Metres of ground that an earth texture covers from top (v 0) to bottom (v 1).
inline constexpr float kEarthDepth = 16.0f;
/// Metres of front face that a lip texture covers from top (v 0) to bottom (v 1).
inline constexpr float kLipDepth = 0.55f;

/// The four kinds of riding ground.
enum class Terrain { grass, dirt, sand, rock };

/// The top of a riding surface, tiling every 4 m.
engine::TextureRef terrain_top(Terrain t);
/// The edge of a riding surface (lip layout), tiling every 2 m along it.
engine::TextureRef terrain_lip(Terrain t);
/// The earth under a riding surface (earth layout), tiling every 8 m along it.
engine::TextureRef terrain_earth(Terrain t);

/// Wooden boards running along u; tiles every 2 m.
engine::TextureRef planks();
/// A crate's side: a frame of boards with a brace; one repeat per side of about 1 m.
engine::TextureRef crate_side();
/// Steel sheet in panels with seams and rivets; tiles every 2 m.
engine::TextureRef steel();
/// Yellow and black hazard stripes, worn; tiles every 1 m.
engine::TextureRef hazard_stripes();
/// Dressed stone blocks in courses; tiles every 2 m.
engine::TextureRef stone_blocks();
/// A red oil drum unrolled: u round the drum, v up it, with ribs and a warning sign.
engine::TextureRef drum();
/// A chequered finish banner, 4 by 2 squares a repeat.
engine::TextureRef chequer();

/// A knobbly tyre unrolled onto a torus (u round the wheel, v round the
/// tread with 0 at the outside): rubber with blocks of tread across.
engine::TextureRef tread();

/// Bark running up a trunk (u round, v up); tiles.
engine::TextureRef bark();
/// Leaves in clumps, for crowns and hedges; tiles.
engine::TextureRef leaves();
/// Painted weatherboards with a light grain; tiles every 2 m.
engine::TextureRef weatherboard();
/// Roof tiles in rows; tiles every 2 m.
engine::TextureRef roof_tiles();
/// A crowd on stands: rows of heads and shirts; tiles every 4 m.
engine::TextureRef crowd();
/// Plain concrete with stains and form lines; tiles every 4 m.
engine::TextureRef concrete();

/// Fields in a patchwork of greens and straw, with hedges between, seen
/// from afar; tiles (lay it out at tens of metres a repeat).
engine::TextureRef fields();
/// How a range of hills is clad.
enum class Hillside {
  fields,  ///< pastures and crops in long strips with hedges between
  strata,  ///< bare rock in bands
  snowy,   ///< snow with rock showing through
  scrub,   ///< sand and rock with tufts of scrub
};
/// The face of a range of hills seen from afar, `a` and `b` its two main
/// colours (kit::ridge's layout: u along the range, v down from its top).
engine::TextureRef hillside(Hillside kind, engine::Vec4 a, engine::Vec4 b);
/// Snow, with blue shadows in its drifts; tiles.
engine::TextureRef snow();
/// A show ramp's deck: boards painted `paint`, with white chevrons; tiles every 2 m.
engine::TextureRef show_ramp(engine::Vec4 paint);
/// Sea water with ripples, for the water shading; tiles.
engine::TextureRef ripples();
/// A copy of `texture` with every texel multiplied by `tint`.
engine::TextureRef tinted(const engine::TextureRef& texture, engine::Vec4 tint, const char* name);

/// A far range seen through haze (u along the range, v from the peaks (0)
/// to the foot (1)), `rock` at the foot and `snow` on the peaks.
engine::TextureRef mountain_face(engine::Vec4 rock, engine::Vec4 snow);
/// A soft cloud on a see-through ground, for the sky's cut-out clouds.
engine::TextureRef cloud();

}  // namespace content::art
