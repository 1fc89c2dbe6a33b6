// Level files, format version 1: what a level holds, and the reader that
// turns a JSON text into it.
//
// Sources: level_kinds.cpp holds the table of object kinds (one row each:
// name, fields, tags, defaults, mesh), level_format.cpp the reader, and
// level_ground.cpp the ground profile's outline.
//
// A level is a list of objects (shapes the bike rides on, trigger volumes,
// checkpoints, bombs and scripted pieces), each with its place, size, look
// and physics, and children placed relative to it. resources/levels/README.md
// documents the format for level designers.
//
// The reader checks everything it reads: unknown fields, wrong types,
// numbers out of range, unknown kinds, tags and materials, and the rules a
// level as a whole must meet (one "Start", one "Finish", unique checkpoint
// names). It never throws and never asserts on bad data: a failure is a
// message naming the file and the offending field, e.g.
//   resources/levels/Level7.json: objects[3].size: expected 3 numbers
#pragma once

#include "game_flow/medals.h"
#include "platform/math.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace content {

/// The one format version this reader understands.
inline constexpr int kLevelFormatVersion = 1;
/// Larger files are refused unread (bytes).
inline constexpr std::size_t kMaxLevelFileBytes = 4u * 1024u * 1024u;
/// Objects nest at most this deep (a top-level object is depth 1).
inline constexpr int kMaxObjectDepth = 8;
/// Objects in one level at most, children included.
inline constexpr std::size_t kMaxLevelObjects = 5000;
/// Points of one ground profile at most, as written in the file.
inline constexpr std::size_t kMaxGroundPoints = 1024;
/// Points of a ground's surface at most, once its corners are rounded: of
/// one profile (ground_surface makes its curves coarser to keep to it) and
/// of all of a level's profiles together (the reader refuses more). Every
/// point costs the level's build the time of its faces and collider.
inline constexpr std::size_t kMaxGroundSurfacePoints = 2048;
static_assert(2 * (kMaxGroundPoints - 2) + 2 <= kMaxGroundSurfacePoints,
              "a profile of the most points still fits with every corner at its coarsest");
/// The level's budget for what moves. Physics keeps a contact record for
/// every pair of a moving body and a thing whose bounds it overlaps, so
/// piles of loose bodies grow its memory with the square of their number;
/// these caps keep any level that reads well within memory (the figures
/// are in resources/levels/README.md). A loose body is one with a dynamic
/// body or the piece of a falling zone (dynamic once it falls), and
/// everything placed on it.
/// Loose bodies in a level at most.
inline constexpr std::size_t kMaxLooseBodies = 32;
/// A loose body's size at most, on every axis (metres).
inline constexpr float kMaxLooseSize = 10.0f;
/// Pairs whose bounds overlap at the start, at most: a loose body and any
/// other object with a shape or volume, or a kinematic (animated) piece and
/// a trigger volume. Bounds count as overlapping within kBoundsMargin.
inline constexpr std::size_t kMaxStartOverlaps = 128;
/// A kinematic (animated) piece may move into any trigger volume, so the
/// product of their numbers is capped: kinematic pieces times trigger
/// volumes, at most.
inline constexpr std::size_t kMaxKinematicTriggerPairs = 20000;
/// Metres by which bounds may stand apart and still count as overlapping:
/// physics pairs things a little before they touch.
inline constexpr float kBoundsMargin = 0.05f;

/// How much of its budget a level uses.
struct LevelBudgetUse {
  std::size_t loose_bodies = 0;
  std::size_t start_overlaps = 0;
  std::size_t surface_points = 0;           ///< of the ground surfaces, rounded
  std::size_t kinematic_trigger_pairs = 0;  ///< kinematic pieces times trigger volumes
};

/// Characters of a sign's text at most.
inline constexpr std::size_t kMaxSignText = 80;

/// The kinds of level object. Each has one row in the kinds table
/// (level_kinds.cpp, in this order), one case in the level builder and one
/// row in resources/levels/README.md.
enum class LevelKind {
  box,         ///< a solid block
  wedge,       ///< a ramp: full height at +x, none at -x
  ground,      ///< a 2D profile of (x, y) points extruded along z
  marker,      ///< a point without shape ("Start")
  trigger,     ///< a trigger volume ("Finish", or an "Untagged" crash zone)
  checkpoint,  ///< trigger, chime, lit and unlit markers; resumable
  bomb,        ///< a barrel that blows the bike up
  animated,    ///< an "AnimationOn" zone; its first child carries an animation
  falling,     ///< a "RigidOn" zone; its first child falls once reached
  removable,   ///< a "DestroyObject" piece that vanishes when reached
  loop,        ///< a ring of track the bike rides round (content/level_props.h)
  sign,        ///< a board with words on it, for the rider to read
};

enum class BodyType { fixed, kinematic, dynamic };  ///< "static", "kinematic", "dynamic"

enum class MotionKind { rotate, swing, slide };

/// A procedural animation (engine::Animation) on an object.
struct LevelAnimation {
  MotionKind motion = MotionKind::rotate;
  engine::Vec3 axis{0.0f, 0.0f, 1.0f};    ///< rotate and swing: local axis, unit length
  float speed_degrees = 90.0f;            ///< rotate: degrees per second (sign: direction)
  float angle_degrees = 30.0f;            ///< swing: degrees to each side of rest
  float period = 2.0f;                    ///< swing and slide: seconds for there and back
  engine::Vec3 offset{0.0f, 2.0f, 0.0f};  ///< slide: metres to the far end, parent space
  bool autostart = false;                 ///< runs from the start instead of when reached
};

struct LevelPhysics {
  BodyType body = BodyType::fixed;
  float mass = 20.0f;  ///< kilograms, for kinematic and dynamic bodies
  float friction = 0.6f;
  float bounciness = 0.0f;  ///< 0 to 1
};

struct LevelObject {
  std::string name;
  std::string tag;  ///< the engine tag the object carries
  LevelKind kind = LevelKind::box;
  engine::Vec3 position{0.0f};          ///< metres, relative to the parent
  engine::Vec3 rotation_degrees{0.0f};  ///< Euler angles, relative to the parent
  engine::Vec3 size{1.0f};              ///< metres, full extents of the shape or volume
  std::string material;                 ///< a palette name (level_material_names())
  LevelPhysics physics;
  std::vector<engine::Vec2> points;  ///< ground: the top surface, x rising
  float depth = 4.0f;                ///< ground: metres along z
  float bottom = 0.0f;               ///< ground: y of the base, below every point
  float round = 1.0f;                ///< ground: radius in metres that corners are rounded to
  float radius = 6.0f;               ///< loop: metres from the riding surface to the loop's centre
  std::string text;                  ///< sign: the words on it ('\n' starts a line)
  std::optional<LevelAnimation> animation;
  std::vector<LevelObject> children;  ///< in file order; placed relative to this object
  std::string field;                  ///< where it came from: "objects[3].children[0]"
};

/// Materials that objects without one of their own use.
struct LevelLook {
  std::string ground = "ground_grass";  ///< ground profiles
  std::string ramp = "ramp_wood";       ///< wedges
  std::string block = "crate";          ///< boxes
};

/// Where a bike has left the course, in level metres: behind `back` (x) or
/// below `bottom` (y). One the file does not give is taken from the extent
/// of the level's ground (course_bounds in level_builder.h).
struct LevelBounds {
  std::optional<float> back;
  std::optional<float> bottom;
};

/// Medal targets are level-timer seconds within this range.
inline constexpr float kMinMedalSeconds = 1.0f;
inline constexpr float kMaxMedalSeconds = 3600.0f;

/// The mesh a kind is drawn with; the builder makes one per size and shares it.
enum class LevelMesh {
  none,     ///< not drawn (markers, triggers, zones)
  box,      ///< a block of the object's size, its edges bevelled
  wedge,    ///< a ramp of the object's size
  barrel,   ///< an upright cylinder, size.x across and size.y high
  profile,  ///< the ground profile extruded along z
};

/// What the format knows of one kind: its row of the kinds table.
struct LevelKindInfo {
  LevelKind kind;
  std::string_view name;                            ///< the kind's name in the file ("box", "checkpoint", ...)
  std::span<const std::string_view> fields;         ///< its fields besides name, kind, position, rotation, children
  std::span<const std::string_view> tags;           ///< the tags it may carry; the first is its default
  engine::Vec3 size{1.0f};                          ///< default size, metres
  std::string LevelLook::*look_material = nullptr;  ///< default material from the level's look, if any
  std::string_view material{};                      ///< else this default material ("": none)
  LevelMesh mesh = LevelMesh::none;                 ///< what it is drawn with
  bool movable = false;                             ///< a scripted zone may move it as its first child
};

/// Every kind's row, in LevelKind order.
std::span<const LevelKindInfo> level_kinds();
/// The row of `kind`.
const LevelKindInfo& level_kind_info(LevelKind kind);

struct LevelData {
  int format = kLevelFormatVersion;
  LevelBudgetUse budget;  ///< what the level uses of its budget
  std::string name;
  LevelLook look;
  LevelBounds bounds;
  std::optional<medals::Targets> medals;  ///< the stars' time targets; none: every finish earns three
  std::vector<LevelObject> objects;
};

/// A level, or why there is none ("PATH: FIELD: what is wrong").
struct LevelReadResult {
  std::optional<LevelData> level;
  std::string error;
  explicit operator bool() const { return level.has_value(); }
};

/// Reads and validates a level from JSON text; `source` names it in errors
/// (usually the file path).
LevelReadResult parse_level(std::string_view text, std::string_view source);

/// A reader's message taken apart: "SOURCE: FIELD: problem".
struct LevelErrorParts {
  std::string_view field;    ///< a path into the file ("objects[3].size", keys that are not words in quotes), or
                             ///< "line L, column C"; a view into the message
  std::string_view problem;  ///< what is wrong; a view into the message
};

/// Splits a message of the reader about `source` into its field and
/// problem; none when the message does not have that form (an empty field
/// or problem included).
std::optional<LevelErrorParts> split_level_error(std::string_view error, std::string_view source);

/// Reads and validates a level file. A missing, unreadable or oversized file
/// is an error naming the path.
LevelReadResult read_level_file(const std::filesystem::path& path);

/// The ground profile's surface, left to right: the points with their
/// corners rounded to `round` metres, at most kMaxGroundSurfacePoints.
std::vector<engine::Vec2> ground_surface(const std::vector<engine::Vec2>& points, float round);

/// The ground profile's outline as it is extruded, counter-clockwise: the
/// base at `bottom` with a point under each point of the surface, left to
/// right, then the surface right to left.
std::vector<engine::Vec2> ground_outline(const std::vector<engine::Vec2>& points, float bottom, float round);

/// The name a kind has in the file ("box", "checkpoint", ...).
std::string_view level_kind_name(LevelKind kind);

/// Names of the material palette, in a fixed order.
std::span<const std::string_view> level_material_names();

/// The tag every checkpoint carries: none of the ride's contact rules react
/// to it, so riding through a checkpoint is not a crash.
inline constexpr std::string_view kCheckpointTag = "Checkpoint";

}  // namespace content
