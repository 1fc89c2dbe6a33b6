/*
 * Holds the constant table that says, for each kind of level object, which fields and tags its
 * entry may have and what size, material and mesh it starts from. Small arrays of names come
 * first, and the rows refer to them through spans, so several kinds can share one array. A row's
 * place in the table is its kind's enum value: a compile-time check compares the two, and the
 * lookup by kind then indexes directly instead of searching. The table is constant, so the
 * functions at the end hand out views and references into it without copying.
 */
#include "content/level_format.h"

#include "platform/assert.h"

#include <array>
#include <cstddef>

namespace content {
namespace {

// The fields each kind has besides the common ones.
constexpr std::array kShapeFields = {std::string_view("tag"), std::string_view("size"), std::string_view("material"),
                                     std::string_view("physics"), std::string_view("animation")};
// A ground has no "size" here: its extent comes from "points", "depth" and "bottom", and its row
// leaves the default size at 1 on every axis.
constexpr std::array kGroundFields = {
    std::string_view("tag"),   std::string_view("points"),   std::string_view("depth"),  std::string_view("bottom"),
    std::string_view("round"), std::string_view("material"), std::string_view("physics")};
constexpr std::array kMarkerFields = {std::string_view("tag")};
constexpr std::array kTriggerFields = {std::string_view("tag"), std::string_view("size")};
// Shared by the checkpoint, animated and falling rows, so a name added here becomes a field of all
// three.
constexpr std::array kVolumeFields = {std::string_view("size")};
// The shape fields without "tag", since a bomb's tag is fixed.
constexpr std::array kBombFields = {std::string_view("size"), std::string_view("material"), std::string_view("physics"),
                                    std::string_view("animation")};
constexpr std::array kRemovableFields = {std::string_view("size"), std::string_view("material")};
// "radius" and "depth" take the place of "size", so the loop's row sets no size of its own either.
constexpr std::array kLoopFields = {std::string_view("radius"), std::string_view("depth"), std::string_view("material"),
                                    std::string_view("physics")};
constexpr std::array kSignFields = {std::string_view("text"), std::string_view("size"), std::string_view("material")};

// Tags a kind may be given in the file; the first is its default. Kinds
// whose tag drives the ride (checkpoints, bombs, scripted zones) have a
// fixed tag and no "tag" field.
constexpr std::array kGroundTags = {std::string_view("Ground"), std::string_view("Untagged")};
// The same two tags as kGroundTags in the other order. The order matters because the first is the
// default: a marker starts as "Untagged", a box as "Ground".
constexpr std::array kSceneryTags = {std::string_view("Untagged"), std::string_view("Ground")};
// "Untagged" must stay first: with "Finish" in front, a trigger given no tag would become a
// finish.
constexpr std::array kTriggerTags = {std::string_view("Untagged"), std::string_view("Finish"),
                                     std::string_view("Ground")};
// Taken from the header's constant, so the table and other users of the tag cannot drift apart.
constexpr std::array kCheckpointTags = {kCheckpointTag};
constexpr std::array kBombTags = {std::string_view("bomb")};
constexpr std::array kAnimatedTags = {std::string_view("AnimationOn")};
constexpr std::array kFallingTags = {std::string_view("RigidOn")};
constexpr std::array kRemovableTags = {std::string_view("DestroyObject")};
// A single entry and no "tag" in kLoopFields: a loop is "Ground" and the file has no field to
// change it.
constexpr std::array kLoopTags = {std::string_view("Ground")};
constexpr std::array kSignTags = {std::string_view("Untagged")};

// One row per kind, in LevelKind order.
constexpr std::array kKinds = {
    LevelKindInfo{.kind = LevelKind::box,
                  .name = "box",
                  .fields = kShapeFields,
                  .tags = kGroundTags,
                  .size = {2.0f, 1.0f, 4.0f},
                  .look_material = &LevelLook::block,
                  .mesh = LevelMesh::box,
                  .movable = true},
    LevelKindInfo{.kind = LevelKind::wedge,
                  .name = "wedge",
                  .fields = kShapeFields,
                  .tags = kGroundTags,
                  .size = {4.0f, 1.5f, 4.0f},
                  .look_material = &LevelLook::ramp,
                  .mesh = LevelMesh::wedge,
                  .movable = true},
    LevelKindInfo{.kind = LevelKind::ground,
                  .name = "ground",
                  .fields = kGroundFields,
                  .tags = kGroundTags,
                  .look_material = &LevelLook::ground,
                  .mesh = LevelMesh::profile},
    LevelKindInfo{.kind = LevelKind::marker, .name = "marker", .fields = kMarkerFields, .tags = kSceneryTags},
    LevelKindInfo{.kind = LevelKind::trigger,
                  .name = "trigger",
                  .fields = kTriggerFields,
                  .tags = kTriggerTags,
                  .size = {2.0f, 6.0f, 4.0f}},
    LevelKindInfo{.kind = LevelKind::checkpoint,
                  .name = "checkpoint",
                  .fields = kVolumeFields,
                  .tags = kCheckpointTags,
                  .size = {1.0f, 4.0f, 4.0f}},
    LevelKindInfo{.kind = LevelKind::bomb,
                  .name = "bomb",
                  .fields = kBombFields,
                  .tags = kBombTags,
                  .size = {0.8f, 1.0f, 0.8f},
                  .material = "bomb",
                  .mesh = LevelMesh::barrel,
                  .movable = true},
    LevelKindInfo{.kind = LevelKind::animated,
                  .name = "animated",
                  .fields = kVolumeFields,
                  .tags = kAnimatedTags,
                  .size = {4.0f, 6.0f, 4.0f}},
    LevelKindInfo{.kind = LevelKind::falling,
                  .name = "falling",
                  .fields = kVolumeFields,
                  .tags = kFallingTags,
                  .size = {4.0f, 6.0f, 4.0f}},
    LevelKindInfo{.kind = LevelKind::removable,
                  .name = "removable",
                  .fields = kRemovableFields,
                  .tags = kRemovableTags,
                  .size = {0.5f, 2.5f, 4.0f},
                  .material = "crate",
                  .mesh = LevelMesh::box},
    LevelKindInfo{.kind = LevelKind::loop,
                  .name = "loop",
                  .fields = kLoopFields,
                  .tags = kLoopTags,
                  .look_material = &LevelLook::ramp},
    LevelKindInfo{.kind = LevelKind::sign,
                  .name = "sign",
                  .fields = kSignFields,
                  .tags = kSignTags,
                  .size = {3.2f, 1.6f, 0.12f},
                  .material = "ramp_wood"},
};

// Compares each row's kind with its index. If the last two rows were swapped, index 10 would hold
// sign, whose value is 11, and the result would be false.
constexpr bool rows_in_kind_order() {
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    if (kKinds[i].kind != static_cast<LevelKind>(i)) return false;
  }
  return true;
}
// level_kind_info indexes by enum value, so a row out of place would silently give one kind
// another's fields and defaults. This stops the build instead. A kind inserted in the middle of
// the enum needs its row at the same place.
static_assert(rows_in_kind_order(), "the kinds table has one row per LevelKind, in the enum's order");

}  // namespace

// The span points at the constant table, which lives as long as the program, so callers may keep
// it.
std::span<const LevelKindInfo> level_kinds() { return kKinds; }

// Constant time: the enum value is the index, so loop, with value 10, gets the eleventh row. The
// reference stays valid for the whole run.
const LevelKindInfo& level_kind_info(LevelKind kind) {
  // The conversion is to an unsigned type, so a negative value turns into a huge index and the
  // single upper bound below covers both ends.
  const auto index = static_cast<std::size_t>(kind);
  MR_ASSERT(index < kKinds.size());  // a kind without its row in the table
  return kKinds[index];
}

// The view refers to a string literal in the row, so it never dangles. The precondition on `kind`
// is that of level_kind_info.
std::string_view level_kind_name(LevelKind kind) { return level_kind_info(kind).name; }

}  // namespace content
