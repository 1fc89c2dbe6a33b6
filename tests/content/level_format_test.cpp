// The level reader: what a valid level reads as, and a table of bad texts
// with the exact message each one must give.
#include "content/level_format.h"

#include "support/temp_dir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using content::LevelKind;

// A level with the two objects every level needs, then `extra` objects
// (which start at objects[2]).
std::string level_with(std::string_view extra) {
  // The doubled braces come out as single ones, and the two plain placeholders take a separator
  // and `extra`. An empty `extra` gets no separator, since JSON allows no comma before the closing
  // bracket. `extra` goes in as an argument, so its own braces are copied as they stand and need
  // no doubling.
  return fmt::format(R"({{"format": 1, "objects": [
    {{"name": "Start", "kind": "marker"}},
    {{"kind": "trigger", "tag": "Finish"}}{}{}]}})",
                     extra.empty() ? "" : ",\n", extra);
}

// `n` copies of an object, joined for a list.
std::string copies(std::size_t n, std::string_view object) {
  // The separator goes before each copy but the first, so the result can follow another object in
  // a list without a stray comma. Zero copies give an empty string, which level_with accepts.
  // After level_with's two objects, 33 copies fill objects[2] to objects[34], which is why the row
  // with one loose body over the limit of 32 names objects[34].
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += fmt::format("{}{}", i ? ",\n" : "", object);
  return out;
}

// A ground profile's `n` points, x rising.
std::string ground_points(int n) {
  // For n = 3 this gives "[0, 0], [1, 0], [2, 0]". The profile is flat, so there is no corner for
  // rounding to add points to, and tests can count surface points from n alone: three grounds of
  // 1000 points have used 2000 of the 2048 after two, and the third, objects[4], goes over.
  std::string out;
  for (int i = 0; i < n; ++i) out += fmt::format("{}[{}, 0]", i ? ", " : "", i);
  return out;
}

// One row of the table: a level text that must be refused. The texts are std::string because many
// rows build them with level_with, copies or fmt::format.
struct BadLevel {
  // Says in words what is wrong with the text; it is printed when the row fails and takes no part
  // in the comparison.
  const char* what;
  std::string text;
  std::string message;  // the whole message after "t.json: "
};

// Holds no state of its own. It ties a BadLevel to the test below, so each row runs and is
// reported as a separate test.
class LevelErrors : public testing::TestWithParam<BadLevel> {};

// Compares the whole message, so the path, the wording, the ranges and the order of names in a
// "known" or "it has" list are all pinned. Adding a field or a kind to the reader means updating
// the rows that list them.
TEST_P(LevelErrors, NameTheFileAndTheField) {
  const auto result = content::parse_level(GetParam().text, "t.json");
  // Stops here if the text was accepted, because there is then no error worth comparing.
  ASSERT_FALSE(result) << GetParam().what;
  EXPECT_EQ(result.error, "t.json: " + GetParam().message) << GetParam().what;
}

// Shared by the rows for a missing and an unknown kind. The order counts, because the messages are
// compared as exact text.
const std::string kKinds =
    "box, wedge, ground, marker, trigger, checkpoint, bomb, animated, falling, removable, loop, sign";

// Several rows hold a second fault, an empty object list, and so also pin which one is reported
// first: format, look, bounds and medals come before objects. The limits are crossed narrowly.
// Seventeen boxes in one place make 17 * 16 / 2 = 136 pairs; taken in order, the first 12 boxes
// account for 126, and the 129th pair is objects[14] with objects[17]. The 100 animated pieces and
// 201 triggers, level_with's finish included, make 20100 pairs against 20000, although they stand
// 180 m apart.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelErrors,
    testing::Values(
        BadLevel{"top level is not an object", "[1, 2]",
                 "top level: expected an object with \"format\" and \"objects\""},
        BadLevel{"format missing", R"({"objects": []})", "format: missing (this reader reads format 1)"},
        BadLevel{"future format", R"({"format": 2, "objects": []})",
                 "format: 2 is not a version this reader reads (it reads 1)"},
        BadLevel{"typo at the top", R"({"format": 1, "objetcs": []})",
                 "objetcs: unknown field for a level (it has: format, name, look, bounds, medals, objects, notes)"},
        BadLevel{"objects missing", R"({"format": 1})", "objects: missing"},
        BadLevel{"objects empty", R"({"format": 1, "objects": []})", "objects: expected a list of objects"},
        BadLevel{"duplicated top field", R"({"format": 1, "format": 1, "objects": []})", "format: appears twice"},
        BadLevel{"duplicated empty field", R"({"": 1, "": 2})", "\"\": appears twice"},
        BadLevel{"a key that begins like a message", R"({"format": 1, ": x": 1})",
                 "\": x\": unknown field for a level (it has: format, name, look, bounds, medals, objects, notes)"},
        BadLevel{"a key with quotes and a dot", level_with(R"({"kind": "box", "a.\"b": 1})"),
                 "objects[2].\"a.\\\"b\": unknown field for a box (it has: name, kind, position, rotation, children, "
                 "tag, size, material, physics, animation, notes)"},
        BadLevel{"empty field", R"({"format": 1, "": 2})",
                 "\"\": unknown field for a level (it has: format, name, look, bounds, medals, objects, notes)"},
        BadLevel{"duplicated nested field", level_with(R"({"kind": "box", "size": [1, 1, 1], "size": [2, 2, 2]})"),
                 "objects[2].size: appears twice"},
        BadLevel{"size of two numbers", level_with(R"({"kind": "box", "size": [1, 2]})"),
                 "objects[2].size: expected 3 numbers"},
        BadLevel{"size not positive", level_with(R"({"kind": "box", "size": [1, -1, 1]})"),
                 "objects[2].size[1]: -1 is out of range (0.01 to 1000)"},
        BadLevel{"position far away", level_with(R"({"kind": "box", "position": [1e300, 0, 0]})"),
                 "objects[2].position[0]: 1e+300 is out of range (-10000 to 10000)"},
        BadLevel{"number beyond any type", level_with(R"({"kind": "box", "position": [1, 1e999, 0]})"),
                 "objects[2].position[1]: number overflow parsing '1e999'"},
        BadLevel{"position as text", level_with(R"({"kind": "box", "position": ["1", 0, 0]})"),
                 "objects[2].position[0]: expected a number"},
        BadLevel{"kind missing", level_with(R"({"name": "Rock"})"), "objects[2].kind: missing (known: " + kKinds + ")"},
        BadLevel{"unknown kind", level_with(R"({"kind": "ramp"})"),
                 "objects[2].kind: unknown kind \"ramp\" (known: " + kKinds + ")"},
        BadLevel{"typo in an object", level_with(R"({"kind": "marker", "postion": [0, 0, 0]})"),
                 "objects[2].postion: unknown field for a marker (it has: name, kind, position, rotation, children, "
                 "tag, notes)"},
        BadLevel{"field of another kind", level_with(R"({"kind": "trigger", "material": "metal"})"),
                 "objects[2].material: unknown field for a trigger (it has: name, kind, position, rotation, children, "
                 "tag, size, notes)"},
        BadLevel{"unknown material", level_with(R"({"kind": "box", "material": "wood"})"),
                 "objects[2].material: unknown material \"wood\" (known: ground_grass, ground_dirt, ground_sand, "
                 "ground_rock, ramp_wood, metal, crate, hazard, stone, leaves, bark, bomb, finish, checkpoint_lit, "
                 "checkpoint_unlit)"},
        BadLevel{
            "unknown look material", R"({"format": 1, "look": {"ground": "grass"}, "objects": []})",
            "look.ground: unknown material \"grass\" (known: ground_grass, ground_dirt, ground_sand, ground_rock, "
            "ramp_wood, metal, crate, hazard, stone, leaves, bark, bomb, finish, checkpoint_lit, checkpoint_unlit)"},
        BadLevel{"bounds as a number", R"({"format": 1, "bounds": 3, "objects": []})", "bounds: expected an object"},
        BadLevel{"a bound that is not one", R"({"format": 1, "bounds": {"front": 3}, "objects": []})",
                 "bounds.front: unknown field for the bounds (it has: back, bottom, notes)"},
        BadLevel{"a bound as text", R"({"format": 1, "bounds": {"bottom": "low"}, "objects": []})",
                 "bounds.bottom: expected a number"},
        BadLevel{"a medal target missing", R"({"format": 1, "medals": {"three": 20, "two": 30}, "objects": []})",
                 "medals.one: missing (a level has three targets)"},
        BadLevel{"medal targets in the wrong order",
                 R"({"format": 1, "medals": {"three": 40, "two": 30, "one": 50}, "objects": []})",
                 "medals: the targets must grow from three stars to one (40, 30, 50)"},
        BadLevel{"a medal target of no time",
                 R"({"format": 1, "medals": {"three": 0, "two": 3, "one": 5}, "objects": []})",
                 "medals.three: 0 is out of range (1 to 3600)"},
        BadLevel{"a loop too tight to ride round", level_with(R"({"kind": "loop", "radius": 2})"),
                 "objects[2].radius: 2 is out of range (3 to 12)"},
        BadLevel{"a loop with a size", level_with(R"({"kind": "loop", "size": [1, 1, 1]})"),
                 "objects[2].size: unknown field for a loop (it has: name, kind, position, rotation, children, "
                 "radius, depth, material, physics, notes)"},
        BadLevel{"a sign without words", level_with(R"({"kind": "sign"})"),
                 "objects[2].text: missing (a sign needs its words)"},
        BadLevel{"a sign with a tab", level_with(R"({"kind": "sign", "text": "GO\tGO"})"),
                 "objects[2].text: holds a control character other than a line break"},
        BadLevel{"a solid finish", level_with(R"({"kind": "box", "tag": "Finish"})"),
                 "objects[2].tag: \"Finish\" is not a tag a box can carry (Ground, Untagged)"},
        BadLevel{"a player tag", level_with(R"({"kind": "marker", "tag": "Player"})"),
                 "objects[2].tag: \"Player\" is not a tag a marker can carry (Untagged, Ground)"},
        BadLevel{"a name with a slash", level_with(R"({"kind": "marker", "name": "a/b"})"),
                 "objects[2].name: \"a/b\" holds a slash or a control character"},
        BadLevel{"no start", R"({"format": 1, "objects": [{"kind": "trigger", "tag": "Finish"}]})",
                 "objects: no object named \"Start\" (where the bike starts)"},
        BadLevel{"a second start, nested",
                 level_with(R"({"kind": "box", "children": [{"kind": "marker", "name": "Start"}]})"),
                 "objects[2].children[0].name: a second \"Start\" (the first is objects[0])"},
        BadLevel{"no finish", R"({"format": 1, "objects": [{"kind": "marker", "name": "Start"}]})",
                 "objects: no trigger tagged \"Finish\" (the finish line)"},
        BadLevel{"a second finish", level_with(R"({"kind": "trigger", "tag": "Finish"})"),
                 "objects[2].tag: a second \"Finish\" (the first is objects[1])"},
        BadLevel{"checkpoint names clash",
                 level_with(R"({"kind": "checkpoint", "name": "CP"}, {"kind": "box", "children": [
                   {"kind": "checkpoint", "name": "CP"}]})"),
                 "objects[3].children[0].name: checkpoint name \"CP\" is used by objects[2] too"},
        BadLevel{"ground without points", level_with(R"({"kind": "ground"})"),
                 "objects[2].points: missing (a ground needs its profile)"},
        BadLevel{"ground going back", level_with(R"({"kind": "ground", "points": [[0, 0], [5, 1], [5, 2]]})"),
                 "objects[2].points[2]: x must be greater than the point before (5)"},
        BadLevel{"ground point of three numbers", level_with(R"({"kind": "ground", "points": [[0, 0], [5, 1, 2]]})"),
                 "objects[2].points[1]: expected 2 numbers"},
        BadLevel{"ground base above the surface",
                 level_with(R"({"kind": "ground", "points": [[0, 0], [5, 1]], "bottom": 0.5})"),
                 "objects[2].bottom: must lie below the lowest point (y = 0)"},
        BadLevel{"ground that moves",
                 level_with(R"({"kind": "ground", "points": [[0, 0], [5, 1]], "physics": {"body": "dynamic"}})"),
                 "objects[2].physics.body: a ground profile is always static"},
        BadLevel{"unknown body", level_with(R"({"kind": "box", "physics": {"body": "floating"}})"),
                 "objects[2].physics.body: unknown body \"floating\" (known: static, kinematic, dynamic)"},
        BadLevel{"friction as text", level_with(R"({"kind": "box", "physics": {"friction": "high"}})"),
                 "objects[2].physics.friction: expected a number"},
        BadLevel{"animation without motion", level_with(R"({"kind": "box", "animation": {"speed": 5}})"),
                 "objects[2].animation.motion: missing (rotate, swing or slide)"},
        BadLevel{"a field the motion does not use",
                 level_with(R"({"kind": "box", "animation": {"motion": "swing", "speed": 5}})"),
                 "objects[2].animation.speed: unknown field for a swing animation (it has: motion, autostart, axis, "
                 "angle, period, notes)"},
        BadLevel{"zero axis", level_with(R"({"kind": "box", "animation": {"motion": "rotate", "axis": [0, 0, 0]}})"),
                 "objects[2].animation.axis: must not be zero"},
        BadLevel{"zero period", level_with(R"({"kind": "box", "animation": {"motion": "slide", "period": 0}})"),
                 "objects[2].animation.period: 0 is out of range (0.05 to 3600)"},
        BadLevel{"animated dynamic body",
                 level_with(R"({"kind": "box", "physics": {"body": "dynamic"}, "animation": {"motion": "rotate"}})"),
                 "objects[2].animation: a dynamic body is moved by physics, not by an animation"},
        BadLevel{"animated zone without a piece", level_with(R"({"kind": "animated"})"),
                 "objects[2].children: an animated zone needs a box, wedge or bomb as its first child"},
        BadLevel{"animated zone whose piece stands still",
                 level_with(R"({"kind": "animated", "children": [{"kind": "box"}]})"),
                 "objects[2].children[0]: the first child of an animated zone needs an \"animation\""},
        BadLevel{"falling piece that is already loose",
                 level_with(R"({"kind": "falling", "children": [{"kind": "box", "physics": {"body": "dynamic"}}]})"),
                 "objects[2].children[0].physics.body: a falling piece is kinematic until the rider reaches its zone"},
        BadLevel{"one loose body too many", level_with(copies(33, R"({"kind": "box", "position": [0, 50, 0],
                   "physics": {"body": "dynamic"}})")),
                 "objects[34]: more than 32 loose bodies (dynamic bodies and falling pieces) in the level"},
        BadLevel{"a dynamic body too large", level_with(R"({"kind": "bomb", "size": [1, 10.5, 1],
                   "physics": {"body": "dynamic"}})"),
                 "objects[2].size: a loose body (dynamic, or a falling piece) is at most 10 m on every side"},
        BadLevel{"a falling piece too large",
                 level_with(R"({"kind": "falling", "children": [{"kind": "box", "size": [12, 1, 4]}]})"),
                 "objects[2].children[0].size: a loose body (dynamic, or a falling piece) is at most 10 m on every "
                 "side"},
        BadLevel{"loose bodies piled up at the start", level_with(copies(17, R"({"kind": "box", "position": [0, 50, 0],
                   "physics": {"body": "dynamic"}})")),
                 "objects[14]: overlaps objects[17] at the start, and more than 128 pairs of a moving piece and "
                 "another object overlap in the level; spread them apart"},
        BadLevel{"too many ground points in all",
                 level_with(copies(3, fmt::format(R"({{"kind": "ground", "points": [{}]}})", ground_points(1000)))),
                 "objects[4].points: the level's ground surfaces, corners rounded, have more than 2048 points in all "
                 "(fewer points or less rounding)"},
        BadLevel{"animated pieces and triggers that could all meet",
                 level_with(copies(100, R"({"kind": "box", "position": [0, 90, 0],
                   "animation": {"motion": "rotate", "autostart": true}})") +
                            ",\n" + copies(200, R"({"kind": "trigger", "position": [0, -90, 0]})")),
                 "objects: 100 kinematic (animated) pieces and 201 trigger volumes: together more than 20000 pairs "
                 "that could meet"},
        BadLevel{"autostart as a number",
                 level_with(R"({"kind": "box", "animation": {"motion": "rotate", "autostart": 1}})"),
                 "objects[2].animation.autostart: expected true or false"}));

// Columns count from 1. In the third line two spaces, the nine characters of "objects" with its
// quotes, a colon, a space and the bracket take columns 1 to 14, so the stray comma is at 15.
TEST(LevelFormat, SyntaxErrorsGiveLineAndColumn) {
  const auto result = content::parse_level("{\n  \"format\": 1,\n  \"objects\": [,]\n}", "t.json");
  ASSERT_FALSE(result);
  // rfind with position 0 can match nowhere but at the start, which makes it a prefix test. What
  // follows "syntax error" is left open.
  EXPECT_EQ(result.error.rfind("t.json: line 3, column 15: syntax error", 0), 0u) << result.error;
}

// Two separate limits are tested: how deep objects may sit in each other's children, and how deep
// the JSON itself may nest, whatever it stands for.
TEST(LevelFormat, NestingIsBounded) {
  // Objects nested one deeper than allowed.
  std::string nested = R"({"kind": "marker"})";
  // Each turn wraps the text so far as the one child of a new marker. Starting from a single
  // marker, 8 turns give 9 levels, one past the limit. There is no fmt::format here, so the braces
  // are single.
  for (int i = 0; i < content::kMaxObjectDepth; ++i) nested = R"({"kind": "marker", "children": [)" + nested + "]}";
  auto result = content::parse_level(level_with(nested), "t.json");
  ASSERT_FALSE(result);
  // The 8 is written out while the loop uses kMaxObjectDepth, so a change of the constant has to
  // be made here as well.
  EXPECT_NE(result.error.find(": objects nest deeper than 8 levels"), std::string::npos) << result.error;
  // The path must begin at the outermost object of the chain. How far down it goes is not checked.
  EXPECT_EQ(result.error.rfind("t.json: objects[2]", 0), 0u) << result.error;

  // Plain JSON nesting, even where anything goes (under "notes").
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // "notes" may hold anything, yet the nesting limit applies there too. The depth of 100000 is far
  // past 64, and a reader that recursed once for each bracket without a limit could run out of
  // stack. The empty object list would be refused as well, so this also shows that the nesting is
  // reported first.
  result = content::parse_level(R"({"format": 1, "notes": )" + deep + R"(, "objects": []})", "t.json");
  ASSERT_FALSE(result);
  // The printed error is cut to 80 characters because the path may go on with one "[0]" after
  // another.
  EXPECT_EQ(result.error.rfind("t.json: notes[0]", 0), 0u) << result.error.substr(0, 80);
  EXPECT_NE(result.error.find("nested deeper than 64 levels"), std::string::npos);
}

// Goes through read_level_file instead of parse_level, since a file that can't be opened and a
// file that is too large are cases of reading from disk.
TEST(LevelFormat, FilesAreBoundedAndMustExist) {
  testing_support::TempDir dir;
  // Nothing has been written to the directory yet, so this file can't exist. The error must start
  // with the full path that was passed in, not just the file name.
  auto result = content::read_level_file(dir / "Level99.json");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error.rfind((dir / "Level99.json").string() + ": cannot be read", 0), 0u) << result.error;

  {
    // The inner block closes the stream before the file is read. Without it, the last bytes could
    // still be in the stream's buffer and the file would look shorter than it is.
    std::ofstream big(dir / "big.json");
    // JSON allows white space after the value, so the text is a valid level and its size is the
    // one thing to refuse. The padding alone is as long as the limit, and the level in front takes
    // the file over it.
    big << level_with("") << std::string(content::kMaxLevelFileBytes, ' ');
  }
  result = content::read_level_file(dir / "big.json");
  ASSERT_FALSE(result);
  // Searched for anywhere in the message because the directory comes first. A fault of the whole
  // file is reported under "top level", the same name the table uses for a text that is not an
  // object.
  EXPECT_NE(result.error.find("big.json: top level: "), std::string::npos) << result.error;
  // 4194304 is 4 * 1024 * 1024, or 4 MiB, written out here and so tied to kMaxLevelFileBytes.
  EXPECT_NE(result.error.find("more than the 4194304 a level may have"), std::string::npos) << result.error;
}

// Most objects leave fields out on purpose, so the checks below tell apart three sources of a
// value: the object itself, the level's look, and the default for its kind.
TEST(LevelFormat, ReadsAValidLevelWithItsDefaults) {
  // The checks below find objects by their place in this list, so a new one belongs at the end.
  // The notes include a "form" key that no other place knows, which shows that the content of
  // notes is not checked for unknown fields.
  const std::string text = R"({
    "format": 1, "name": "Test Run", "notes": ["free", {"form": 1}],
    "look": {"ground": "ground_sand", "block": "metal"}, "bounds": {"bottom": -12},
    "medals": {"three": 21.5, "two": 27, "one": 40},
    "objects": [
      {"name": "Start", "kind": "marker", "position": [0, 1, 0]},
      {"name": "Road", "kind": "ground", "points": [[-5, 0], [50, 0], [60, -2]], "depth": 8},
      {"name": "Block", "kind": "box", "position": [10, 0.5, 0], "rotation": [0, 0, 15]},
      {"name": "Ramp", "kind": "wedge", "material": "metal", "physics": {"body": "dynamic", "mass": 5, "friction": 0.2}},
      {"name": "CP1", "kind": "checkpoint", "position": [20, 0, 0]},
      {"name": "Spinner", "kind": "animated", "children": [
        {"name": "Arm", "kind": "box", "animation": {"motion": "swing", "axis": [0, 0, 2], "angle": 45}, "notes": "x"}]},
      {"name": "Drop", "kind": "falling", "children": [{"name": "Crate", "kind": "box"}]},
      {"name": "End", "kind": "trigger", "tag": "Finish", "position": [55, 2, 0]},
      {"name": "Ring", "kind": "loop", "position": [30, 0, 0]},
      {"name": "Hint", "kind": "sign", "text": "HOP\nWITH SPACE"}
    ]})";
  const auto result = content::parse_level(text, "t.json");
  // Has to come before the next line, which dereferences the level and would have nothing to refer
  // to after an error.
  ASSERT_TRUE(result) << result.error;
  const content::LevelData& level = *result.level;
  EXPECT_EQ(level.name, "Test Run");
  EXPECT_EQ(level.bounds.bottom, -12.0f);
  EXPECT_FALSE(level.bounds.back) << "taken from the ground when the level is built";
  // Medals are optional in a level, so their presence is checked before the three targets are read
  // through the arrow.
  ASSERT_TRUE(level.medals);
  EXPECT_FLOAT_EQ(level.medals->three_stars, 21.5f);
  EXPECT_FLOAT_EQ(level.medals->two_stars, 27.0f);
  EXPECT_FLOAT_EQ(level.medals->one_star, 40.0f);
  // Guards the fixed indexes 1 to 9 used from here on; with fewer objects they would read past the
  // end.
  ASSERT_EQ(level.objects.size(), 10u);

  // Road gives its points and depth and nothing else, so its tag, material, bottom and friction
  // are all filled in by the reader.
  const auto& road = level.objects[1];
  EXPECT_EQ(road.kind, LevelKind::ground);
  EXPECT_EQ(road.tag, "Ground");
  EXPECT_EQ(road.material, "ground_sand");  // from the look
  EXPECT_FLOAT_EQ(road.depth, 8.0f);
  // The y values are 0, 0 and -2, so the default is -2 - 2 = -4. The depth of 8 has no part in it.
  EXPECT_FLOAT_EQ(road.bottom, -4.0f);  // 2 m under the lowest point
  EXPECT_FLOAT_EQ(road.physics.friction, 1.0f);
  ASSERT_EQ(road.points.size(), 3u);

  const auto& block = level.objects[2];
  EXPECT_EQ(block.tag, "Ground");
  EXPECT_EQ(block.material, "metal");  // the look's block
  // Block gives no size, so this is the default for a box.
  EXPECT_EQ(block.size, engine::Vec3(2.0f, 1.0f, 4.0f));
  EXPECT_EQ(block.rotation_degrees, engine::Vec3(0.0f, 0.0f, 15.0f));
  // A box without a physics field does not move. Compare the crate under Drop further down, which
  // also has none but reads as kinematic.
  EXPECT_EQ(block.physics.body, content::BodyType::fixed);

  // Ramp sets its own physics, and the values in the file must win over the defaults, such as the
  // friction of 1 seen on Road.
  const auto& ramp = level.objects[3];
  EXPECT_EQ(ramp.physics.body, content::BodyType::dynamic);
  EXPECT_FLOAT_EQ(ramp.physics.mass, 5.0f);
  EXPECT_FLOAT_EQ(ramp.physics.friction, 0.2f);

  EXPECT_EQ(level.objects[4].tag, content::kCheckpointTag);
  // at() throws on an empty list, so a lost child fails the test instead of reading past the end.
  const auto& arm = level.objects[5].children.at(0);
  // The zone has no tag in the file; its kind supplies one, as it does for the checkpoint above
  // and the falling zone below.
  EXPECT_EQ(level.objects[5].tag, "AnimationOn");
  ASSERT_TRUE(arm.animation);
  EXPECT_EQ(arm.animation->motion, content::MotionKind::swing);
  // The file gives [0, 0, 2], of length 2, and dividing by that gives exactly 1, so comparing
  // without a tolerance works. A zero axis has no direction to keep, and the table has a row that
  // refuses it.
  EXPECT_EQ(arm.animation->axis, engine::Vec3(0.0f, 0.0f, 1.0f));  // made unit length
  EXPECT_FLOAT_EQ(arm.animation->angle_degrees, 45.0f);
  // The file does not mention autostart, and leaving it out means false.
  EXPECT_FALSE(arm.animation->autostart);
  // The object keeps its path in the file, in the same form that error messages use.
  EXPECT_EQ(arm.field, "objects[5].children[0]");

  EXPECT_EQ(level.objects[6].tag, "RigidOn");
  // The crate has no physics field. Being the child of a falling zone makes it kinematic, where a
  // plain box would be fixed.
  EXPECT_EQ(level.objects[6].children.at(0).physics.body, content::BodyType::kinematic);
  EXPECT_EQ(level.objects[7].tag, "Finish");

  const auto& ring = level.objects[8];
  EXPECT_EQ(ring.tag, "Ground");
  // The default radius, inside the range of 3 to 12 that the table's message gives.
  EXPECT_FLOAT_EQ(ring.radius, 6.0f);
  // The look in this file sets ground and block but not ramp, so the default for ramp is what
  // shows here.
  EXPECT_EQ(ring.material, "ramp_wood");  // the look's ramp
  const auto& hint = level.objects[9];
  EXPECT_EQ(hint.tag, "Untagged");
  // In the raw string above, the backslash and n are two characters that the JSON parser turns
  // into a line break; in this literal the compiler does so. A line break is the one control
  // character a sign's text may hold.
  EXPECT_EQ(hint.text, "HOP\nWITH SPACE");
  EXPECT_EQ(hint.size, engine::Vec3(3.2f, 1.6f, 0.12f));
}

// A number written as the README's bound reads, though the decimal bound is
// a float and the file's number a double a hair away from it.
TEST(LevelFormat, TheBoundsThemselvesAreInRange) {
  // The period is the critical case. The float nearest 0.05 is about 0.0500000007, slightly more
  // than the double read from the file, so a plain "less than the bound" check would refuse 0.05.
  // The float nearest 0.01 is about 0.0099999998, slightly less, so a lower bound of 0.01 lets the
  // file's number through either way.
  for (const char* object : {
           R"({"kind": "box", "animation": {"motion": "slide", "period": 0.05}})",
           R"({"kind": "box", "size": [0.01, 0.01, 0.01]})",
           R"({"kind": "box", "physics": {"body": "dynamic", "mass": 0.01}})",
           R"({"kind": "ground", "points": [[0, 0], [1, 0]], "depth": 0.01})",
       }) {
    const auto result = content::parse_level(level_with(object), "t.json");
    // EXPECT lets the loop go on after a failure, and the object's text in the output tells which
    // bound it was.
    EXPECT_TRUE(result) << object << ": " << result.error;
  }
}

// A level that uses all of its budget still reads: as many loose bodies as
// allowed, each as large as allowed, apart from each other, and a ground of
// all the points a level may have.
TEST(LevelFormat, ALevelAtItsBudgetReads) {
  std::string objects;
  // The boxes are 10 m wide and their centres 11 m apart, which leaves 1 m between neighbours, so
  // no overlapping pairs are counted. At y = 50 they reach down to 45, well above both grounds.
  for (std::size_t i = 0; i < content::kMaxLooseBodies; ++i) {
    // Each box ends with a comma, the last one included, which works because the grounds are added
    // after it.
    objects += fmt::format(R"({{"kind": "box", "position": [{}, 50, 0], "size": [10, 10, 10],
                              "physics": {{"body": "dynamic"}}}},)",
                           11 * i);
  }
  for (int i = 0; i < 2; ++i) {
    // The first ground is at y = 0 and ends with a comma; the second is at y = -10 and closes the
    // list without one.
    objects += fmt::format(R"({{"kind": "ground", "position": [0, {}, 0], "points": [{}]}}{})", -10 * i,
                           ground_points(1024), i < 1 ? "," : "");
  }
  const auto result = content::parse_level(level_with(objects), "t.json");
  ASSERT_TRUE(result) << result.error;
  EXPECT_EQ(result.level->budget.loose_bodies, content::kMaxLooseBodies);
  // Both profiles are flat, so rounding adds nothing and 2 * 1024 = 2048 points is exactly the
  // cap. A corner in either one would push the level over it.
  EXPECT_EQ(result.level->budget.surface_points, content::kMaxGroundSurfacePoints);
}

// Designers learn the kinds from the format's README: its table of kinds
// has a row for every kind the reader knows, and for no other.
TEST(LevelFormat, TheReadmeHasARowForEveryKind) {
  // MR_SHIPPED_LEVELS is a macro that holds the path of the levels directory, so it must be
  // defined when this test is compiled.
  std::ifstream readme(std::filesystem::path(MR_SHIPPED_LEVELS) / "README.md");
  // Without this, a README that can't be opened would look like a table with no rows.
  ASSERT_TRUE(readme);
  std::vector<std::string> documented;
  bool in_kinds = false;
  for (std::string line; std::getline(readme, line);) {
    // A heading of any depth ends the section, and the exact line "### Kinds" starts it. Tables
    // under other headings are therefore ignored, even when their rows begin with a backtick.
    if (line.starts_with("#")) {
      in_kinds = line == "### Kinds";
    } else if (in_kinds && line.starts_with("| `")) {
      // In "| `box` |" the name starts at index 3 and the closing backtick is at 6, so three
      // characters are taken. If the closing backtick is missing, the rest of the line is taken
      // and the comparison fails with that text on show.
      documented.push_back(line.substr(3, line.find('`', 3) - 3));
    }
  }
  std::vector<std::string> known;
  for (const content::LevelKindInfo& kind : content::level_kinds()) known.emplace_back(kind.name);
  // Sorting makes the order of the README's rows irrelevant. Duplicates are kept, so a kind with
  // two rows still fails.
  std::sort(documented.begin(), documented.end());
  std::sort(known.begin(), known.end());
  EXPECT_EQ(documented, known);
}

}  // namespace

namespace {

// The riding surface of a ground profile: corners are rounded so that no
// joint of the surface turns the wheel by more than a few degrees, the ends
// stay where the file puts them, and x keeps rising. The outline closes it
// down to the base, a point of the base under each point of the surface.
TEST(GroundOutline, RoundsCornersIntoGentleJoints) {
  // The four inner points are corners that turn both up and down. The sharpest is the drop from
  // (30, 5) to (33, 0) after a level stretch, about 59 degrees.
  const std::vector<engine::Vec2> points = {{0, 0}, {10, 0}, {20, 5}, {30, 5}, {33, 0}, {60, 0}};
  const auto surface = content::ground_surface(points, 1.0f);
  // Six points go in, so at least eight means that rounding added some. It also makes front() and
  // back() below valid.
  ASSERT_GE(surface.size(), 8u);
  EXPECT_EQ(surface.front(), engine::Vec2(0.0f, 0.0f));
  EXPECT_EQ(surface.back(), engine::Vec2(60.0f, 0.0f));
  float sharpest = 0.0f;
  for (std::size_t i = 1; i < surface.size(); ++i) {
    EXPECT_GT(surface[i].x, surface[i - 1].x);
    // A joint needs a point on both sides, so the last point is checked for rising x but not for
    // an angle.
    if (i + 1 < surface.size()) {
      const engine::Vec2 a = glm::normalize(surface[i] - surface[i - 1]);
      const engine::Vec2 b = glm::normalize(surface[i + 1] - surface[i]);
      // Rounding can put the dot product of two unit vectors slightly above 1, where acos gives
      // NaN. std::max would then keep the old value and the joint would go unmeasured, so the
      // product is clamped first.
      sharpest = std::max(sharpest, glm::degrees(std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f))));
    }
  }
  EXPECT_LT(sharpest, 6.0f);

  // Counter-clockwise: the base left to right, then the surface right to left.
  const auto outline = content::ground_outline(points, -3.0f, 1.0f);
  // One base point for each surface point doubles the count, and the outline must come from the
  // same profile and rounding as `surface` for the sizes to agree.
  ASSERT_EQ(outline.size(), 2 * surface.size());
  for (std::size_t i = 0; i < surface.size(); ++i) {
    EXPECT_EQ(outline[i], engine::Vec2(surface[i].x, -3.0f));
    // The second half is read from the end, as the surface runs backwards there: with n points,
    // outline[2n - 1] is surface[0] and outline[n] is surface[n - 1].
    EXPECT_EQ(outline[outline.size() - 1 - i], surface[i]);
  }

  // Without rounding the corners stay as written.
  EXPECT_EQ(content::ground_surface(points, 0.0f), points);
}

// The most points a profile may have, in tiny steps that turn sharply: with
// the largest rounding (which made 25 points a corner, curves meeting in
// the middle of each step) and with rounding so fine that no curves meet,
// the surface keeps to its cap, spans the profile and keeps x rising; the
// fine one still cuts every corner.
TEST(GroundOutline, KeepsToItsPointCapWhateverTheRounding) {
  struct Case {
    float rise;  // the height of every other point
    float round;
    // A lower limit for the result, so that a surface can't meet its cap by dropping points of the
    // profile.
    std::size_t at_least;
  };
  // With the coarse rounding the surface must have at least as many points as the profile. With
  // the fine one each inner corner becomes at least two points and the two ends stay single: 2 *
  // (n - 2) + 2 = 2n - 2, or 2046 for 1024 points. A step there is about 0.014 long, so cuts of
  // 0.003 from both ends don't meet.
  for (const Case& c :
       {Case{1.0f, 50.0f, content::kMaxGroundPoints}, Case{0.01f, 0.003f, 2 * content::kMaxGroundPoints - 2}}) {
    // Adds the rounding to any failure message inside this turn, which tells the two cases apart.
    SCOPED_TRACE(c.round);
    std::vector<engine::Vec2> points;
    // A zigzag: x goes up by 0.01 a point and the odd points are raised, so every inner point is a
    // corner.
    for (std::size_t k = 0; k < content::kMaxGroundPoints; ++k)
      points.emplace_back(0.01f * static_cast<float>(k), k % 2 ? c.rise : 0.0f);
    const auto surface = content::ground_surface(points, c.round);
    EXPECT_LE(surface.size(), content::kMaxGroundSurfacePoints);
    EXPECT_GE(surface.size(), c.at_least);
    EXPECT_EQ(surface.front(), points.front());
    EXPECT_EQ(surface.back(), points.back());
    // ASSERT ends the test at the first point that does not rise, where EXPECT could print a
    // message for each of some thousands of points.
    for (std::size_t i = 1; i < surface.size(); ++i) ASSERT_GT(surface[i].x, surface[i - 1].x) << i;
  }
}

}  // namespace
