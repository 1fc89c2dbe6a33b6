// How the pieces of a level look: the palette's materials, the riding
// ground drawn as a surface with an edge over deep earth, the pits cut
// between two banks of earth, blocks and ramps whose textures fit their
// faces, and the finish gate. Colliders are not made here: what collides
// stays what the level file says; these are the shapes that are drawn.
//
// Meshes are in the level object's own frame; the ground's looks go down
// art::kEarthDepth metres below its surface, further than any collider, so
// that the course reads as solid ground with clefts where it has gaps.
#pragma once

#include "content/level_format.h"
#include "content/material_art.h"
#include "platform/render.h"

#include <optional>
#include <string_view>
#include <vector>

namespace content::looks {

/// The palette material of that name, made on first use and shared; null
/// for a name outside level_material_names().
engine::MaterialRef palette_material(std::string_view name);

/// The riding ground a palette material stands for (the four ground_*
/// materials), if it is one.
std::optional<art::Terrain> terrain_of(std::string_view material);

/// One drawn part: a mesh in a material.
struct Part {
  engine::MeshRef mesh;
  engine::MaterialRef material;
  bool casts_shadows = false;
};

/// Where the scenery's floor lies behind the lane (y, metres), in the modes
/// that have one (the meadows and the stunt park; the coast has the sea).
inline constexpr float kSceneryFloor = -2.5f;

/// The looks of a ground profile of `terrain`: its surface ("Turf", in the
/// palette's material), the edge along its front ("Lip"), the earth of its
/// front face ("Earth") and of its two ends, in shade ("Ends"). `top` is
/// the profile's top, x rising (as rounded for the collider), `depth` its
/// extent along z.
struct GroundLooks {
  Part turf;
  Part lip;
  Part earth;
  Part ends;
};
GroundLooks ground_looks(const std::vector<engine::Vec2>& top, float depth, art::Terrain terrain);

/// Where a profile's top dips below the scenery's floor: the bank of earth
/// it runs along, from the floor down to its top, just behind its back face
/// (z = `depth` / 2), with an edge along the floor's rim; empty meshes where
/// it never dips.
struct Cutting {
  Part bank;
  Part edge;
};
Cutting cutting(const std::vector<engine::Vec2>& top, float depth, art::Terrain terrain);

/// The earth under `terrain` (earth layout: v from the surface down to
/// art::kEarthDepth), shared with the ground's own looks.
engine::MaterialRef earth_material(art::Terrain terrain);
/// The edge along the front of `terrain` (lip layout), shared likewise.
engine::MaterialRef lip_material(art::Terrain terrain);

/// The top of a rounded ground profile, x rising, from its outline
/// (ground_outline()).
std::vector<engine::Vec2> profile_top(const std::vector<engine::Vec2>& outline);

/// The back wall of a pit between two banks, in world axes: from the left
/// bank's end (x0, y0) to the right bank's start (x1, y1), down into the
/// deep, at z = `back` (the banks' back face), in `terrain`'s earth.
Part pit_wall(engine::Vec2 left, engine::Vec2 right, float back, art::Terrain terrain);

/// A block of `size` whose texture repeats a whole number of times on each
/// face, about every `tile` metres (0: once a face); u runs across a face,
/// v down it.
engine::MeshRef block(engine::Vec3 size, float tile);
/// A ramp of `size` (full height at +x) with its texture laid out in metres / `tile`.
engine::MeshRef ramp(engine::Vec3 size, float tile);
/// A crown of leaves filling a box of `size`: a lumpy ball, flatter
/// underneath, as the scenery's trees have (a box of `leaves` is drawn so).
engine::MeshRef crown(engine::Vec3 size);
/// Metres one repeat of a palette material's texture covers on a block (0: one a face).
float texture_tile(std::string_view material);

/// The finish gate's parts, in the finish trigger's frame: posts standing
/// on the ground `ground` metres below the trigger's centre either side of
/// a lane `lane` metres wide, a crossbar and a chequered banner facing the
/// camera, low enough to stay clear of the ride's heads-up display.
struct GatePart {
  const char* name;
  engine::Vec3 position;
  engine::MeshRef mesh;
  engine::MaterialRef material;
};
std::vector<GatePart> finish_gate(float ground, float lane);

}  // namespace content::looks
