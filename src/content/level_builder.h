// The level builder: turns a level read from its file into the object
// template "Level" + N, whose instance (tagged "Level") holds the whole
// course with its meshes, colliders, triggers, checkpoints, bombs and
// scripted pieces.
//
// What each kind becomes:
//   ground      an extruded profile, its corners rounded, with a matching
//               static triangle-mesh collider (one piece, so wheels roll
//               over the joins of its segments)
//   box, wedge  a mesh and a box or convex-hull collider; a body if the
//               physics asks for one; a dynamic one thuds when hit
//   marker      nothing but its place; "Start" carries StartController
//   trigger     a trigger volume; the "Finish" one has an arch with a banner
//   checkpoint  a trigger volume with CheckPointController, a chime (audio
//               source, disabled until reached), child 0 "Lit" (hidden),
//               child 1 "Unlit" (shown), child 2 its pole
//   bomb        a barrel with a cylinder collider, tagged "bomb"
//   animated    an "AnimationOn" trigger; its first child carries a disabled
//               engine::Animation and a kinematic body
//   falling     a "RigidOn" trigger; its first child carries a kinematic body
//   removable   a "DestroyObject" trigger volume drawn as a panel
// Everything is placed relative to its parent as the file says. Every level
// also gets "CourseBounds" (CourseBounds at the corner of course_bounds), so
// a bike that leaves the course ends its ride as a crash.
#pragma once

#include "content/level_format.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/scene.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class World;
}

namespace content {

/// The palette's shared material of that name (level_material_names()), or
/// null for an unknown name. Made once per process and shared by every
/// object that uses it, so changing one (a mode's texture swap) changes
/// them all.
engine::MaterialRef level_material(std::string_view name);

/// The chime a checkpoint plays when reached (shared, made once).
engine::ClipRef checkpoint_chime();
/// The thud a loose crate makes when hit (shared, made once).
engine::ClipRef crate_thud();

/// Where a bike has left the course, in level metres: behind `back` or
/// below `bottom`.
struct CourseEdge {
  float back = 0.0f;
  float bottom = 0.0f;
};
/// How far under the lowest ground a falling bike has left the course, m.
inline constexpr float kBelowLowestGround = 5.0f;
/// The level's own bounds, or from the extent of its solid pieces (ground,
/// boxes, wedges, children included): the back end where the rearmost one
/// begins, the bottom kBelowLowestGround under the lowest top of any.
CourseEdge course_bounds(const LevelData& level);

/// The template "Level" + number for a level that was read and validated.
/// Meshes are made here, once; instantiating only builds objects. `source`
/// tells the template's versions apart (load_level_template gives the hash
/// of the file's bytes).
engine::ObjectTemplate build_level_template(const LevelData& level, int number, std::string source = {});

/// The game's resource folder: $MR_RESOURCES if set; else "resources" next
/// to the program (or in ../share/moto-ridge/ from it) if it holds levels;
/// else the source tree's resources, fixed at build time.
std::filesystem::path resource_directory();

/// resource_directory()/levels/LevelN.json.
std::filesystem::path level_file_path(int number);

/// Reads, validates and builds level `number`, whose source() is the
/// hexadecimal fingerprint of the file's bytes. A missing or invalid file is
/// one error line in the world's log (naming the path, and the field for an
/// invalid one) and an empty template.
engine::ObjectTemplate load_level_template(engine::World& world, int number);
/// The same, from a given file.
engine::ObjectTemplate load_level_template(engine::World& world, int number, const std::filesystem::path& file);

/// A Resources loader that makes "Level" + N (N without leading zeros) with
/// load_level_template, and leaves every other name to other loaders. The
/// world must outlive the loader.
engine::Resources::Loader level_loader(engine::World& world);

}  // namespace content
