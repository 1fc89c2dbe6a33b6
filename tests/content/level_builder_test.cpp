// The level builder: what a level file becomes in the scene, how missing
// and broken files are reported, and that every shipped level builds.
#include "content/level_builder.h"

#include "content/level_looks.h"

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "ride/checkpoint_controller.h"
#include "ride/course_bounds.h"
#include "ride/play_sound_on_collision.h"
#include "ride/start_controller.h"
#include "support/headless_world.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using engine::Object;

// The course most tests below share. The tests rely on its names, order and numbers: CP1 has a
// child of its own to follow the built ones, Mill has one child with an animation and one without,
// and Pit, centred at x 42.5 and 5 m wide, spans exactly the gap from 40 to 45. A child's position
// is relative to its parent.
const char* kCourse = R"({
  "format": 1, "name": "Builder",
  "objects": [
    {"name": "Start", "kind": "marker", "position": [0, 1, 0]},
    {"name": "Road", "kind": "ground", "points": [[-5, 0], [20, 0], [30, 3], [40, 3]]},
    {"name": "Road2", "kind": "ground", "points": [[45, 0], [90, 0]]},
    {"name": "Ramp", "kind": "wedge", "position": [10, 0.75, 0], "rotation": [0, 0, 5]},
    {"name": "Crate", "kind": "box", "position": [15, 0.5, 0], "size": [1, 1, 1], "physics": {"body": "dynamic", "mass": 8}},
    {"name": "CP1", "kind": "checkpoint", "position": [25, 1.5, 0],
     "children": [{"name": "Sign", "kind": "marker"}]},
    {"name": "Mine", "kind": "bomb", "position": [50, 0.5, 0]},
    {"name": "Mill", "kind": "animated", "position": [60, 3, 0], "children": [
      {"name": "Blade", "kind": "box", "position": [2, 4, 4], "animation": {"motion": "rotate", "speed": 45}},
      {"name": "Tower", "kind": "box", "tag": "Untagged", "position": [2, 2, 5]}]},
    {"name": "RockFall", "kind": "falling", "position": [70, 3, 0], "children": [
      {"name": "Rock", "kind": "box", "position": [0, 5, 0], "physics": {"mass": 50}}]},
    {"name": "Paper", "kind": "removable", "position": [75, 1.25, 0]},
    {"name": "Pit", "kind": "trigger", "position": [42.5, -4, 0], "size": [5, 2, 6]},
    {"name": "Finish", "kind": "trigger", "tag": "Finish", "position": [85, 3, 0]}
  ]})";

// Lists direct children only, in their order in the object. Comparing the result with a vector
// therefore checks order as well as presence, which matters where children are reached by index.
std::vector<std::string> child_names(const Object& o) {
  std::vector<std::string> names;
  for (const Object* c : o.children()) names.push_back(c->name());
  return names;
}

// googletest makes a new fixture for each test, so every test starts with a fresh world: no
// levels, tags or log lines carry over, and counts can be compared with exact numbers.
class LevelBuilder : public testing::Test {
 protected:
  // Takes a level's text the whole way: parse, build the template, then place one instance at the
  // origin, unturned, so that the file's positions are also world positions. The text must be a
  // level that parses. The number gives the level its name and also decides its surroundings: with
  // the same text, 7 is inland and 31 is on the coast.
  Object& build(const char* text, int number = 7) {
    const auto read = content::parse_level(text, "builder.json");
    EXPECT_TRUE(read) << read.error;
    const engine::ObjectTemplate recipe = content::build_level_template(*read.level, number);
    EXPECT_EQ(recipe.name(), "Level" + std::to_string(number));
    return world->scene().instantiate(recipe, engine::Vec3(0.0f), engine::identity_rotation());
  }

  // Calls through the arrow reach the scene, log and audio, while world.frames(n) moves time on.
  // Nothing advances by itself, so a test that needs motion must run frames.
  testing_support::HeadlessWorld world;
};

TEST_F(LevelBuilder, BuildsEveryKindWithItsComponents) {
  Object& level = build(kCourse);
  // Instantiating adds "(Clone)" to the template's name, which build has already checked to be
  // plain "Level7". Code that looks for a level is better served by its tag.
  EXPECT_EQ(level.name(), "Level7(Clone)");
  EXPECT_EQ(level.tag(), "Level");
  EXPECT_EQ(world->scene().find_with_tag("Level"), &level);
  EXPECT_EQ(child_names(level),
            (std::vector<std::string>{"Start", "Road", "Road2", "Ramp", "Crate", "CP1", "Mine", "Mill", "RockFall",
                                      "Paper", "Pit", "Finish", "CourseBounds"}))
      << "the file's objects in order, then the course's bounds";

  Object& start = *level.find_child("Start");
  EXPECT_NE(start.get_component<StartController>(), nullptr);
  EXPECT_EQ(start.position(), engine::Vec3(0.0f, 1.0f, 0.0f));
  // A marker is only a place: it must not add anything the bike could hit.
  EXPECT_EQ(start.get_component<engine::Collider>(), nullptr);

  // The ground collides with its profile; what shows is a surface, an edge
  // and the earth under it, reaching further down than the collider does.
  Object& road = *level.find_child("Road");
  EXPECT_EQ(road.tag(), "Ground");
  auto* road_collider = road.get_component<engine::MeshCollider>();
  ASSERT_NE(road_collider, nullptr);
  EXPECT_FALSE(road_collider->is_trigger);
  // Road's highest points are (30, 3) and (40, 3), and the object sits at the origin, so the
  // mesh's own bounds can be compared directly with the numbers in the file.
  EXPECT_FLOAT_EQ(road_collider->mesh->bounds_max.y, 3.0f);
  EXPECT_FLOAT_EQ(road_collider->mesh->bounds_max.z, 2.0f);  // the 4 m lane
  // Drawing is left to the children, so the collider and the visible ground can have different
  // shapes.
  EXPECT_EQ(road.get_component<engine::MeshRenderer>(), nullptr);
  EXPECT_EQ(child_names(road), (std::vector<std::string>{"Turf", "Lip", "Earth", "Ends"}));
  auto* turf = road.find_child("Turf")->get_component<engine::MeshRenderer>();
  auto* earth = road.find_child("Earth")->get_component<engine::MeshRenderer>();
  ASSERT_TRUE(turf && earth);
  EXPECT_FLOAT_EQ(turf->mesh->bounds_max.y, 3.0f);
  EXPECT_LT(earth->mesh->bounds_min.y, road_collider->mesh->bounds_min.y - 5.0f);
  // The ground has a collider but no body, so it is fixed in the world.
  EXPECT_EQ(road.get_component<engine::RigidBody>(), nullptr);
  // Materials come from one shared palette.
  EXPECT_EQ(turf->material, level.find_child("Road2/Turf")->get_component<engine::MeshRenderer>()->material);
  EXPECT_EQ(turf->material, content::level_material("ground_grass"));

  Object& ramp = *level.find_child("Ramp");
  EXPECT_EQ(ramp.tag(), "Ground");
  ASSERT_NE(ramp.get_component<engine::ConvexHullCollider>(), nullptr);
  // A wedge has six corners, a triangle at each side of the lane, and the hull needs no other
  // points.
  EXPECT_EQ(ramp.get_component<engine::ConvexHullCollider>()->points.size(), 6u);
  EXPECT_EQ(ramp.get_component<engine::MeshRenderer>()->material, content::level_material("ramp_wood"));

  Object& crate = *level.find_child("Crate");
  auto* crate_body = crate.get_component<engine::RigidBody>();
  ASSERT_NE(crate_body, nullptr);
  // The file asks for a dynamic body, so the crate can be knocked about from the start, unlike the
  // kinematic rock in RockFall.
  EXPECT_FALSE(crate_body->is_kinematic());
  EXPECT_FLOAT_EQ(crate_body->mass, 8.0f);
  auto* thud = crate.get_component<PlaySoundOnCollision>();
  ASSERT_NE(thud, nullptr);
  // The script must play through the crate's own audio source, not one belonging to the template
  // or another object.
  EXPECT_EQ(thud->_AudioSource.get(), crate.get_component<engine::AudioSource>());
  EXPECT_EQ(thud->_AudioToPlay.size(), 1u);

  Object& mine = *level.find_child("Mine");
  EXPECT_EQ(mine.tag(), "bomb");
  ASSERT_NE(mine.get_component<engine::CylinderCollider>(), nullptr);
  // The mine is solid, so riding into it is a collision and not a trigger event.
  EXPECT_FALSE(mine.get_component<engine::CylinderCollider>()->is_trigger);

  Object& pit = *level.find_child("Pit");
  // A trigger with no tag in the file gets "Untagged", the neutral value; only Finish sets one
  // here.
  EXPECT_EQ(pit.tag(), "Untagged");
  ASSERT_NE(pit.get_component<engine::BoxCollider>(), nullptr);
  EXPECT_TRUE(pit.get_component<engine::BoxCollider>()->is_trigger);
  EXPECT_EQ(pit.get_component<engine::MeshRenderer>(), nullptr);  // the zone itself is unseen

  Object& finish = *level.find_child("Finish");
  // Searching the whole scene shows that there is one finish and that the posts, banner and other
  // parts built under it do not carry its tag as well.
  EXPECT_EQ(world->scene().find_all_with_tag("Finish"), std::vector<Object*>{&finish});
  ASSERT_NE(finish.get_component<engine::BoxCollider>(), nullptr);
  EXPECT_TRUE(finish.get_component<engine::BoxCollider>()->is_trigger);
  EXPECT_EQ(child_names(finish), (std::vector<std::string>{"PostNear", "PostFar", "Crossbar", "Banner", "FinishLine"}));
}

TEST_F(LevelBuilder, AGapBetweenBanksOfEarthShowsAPitExceptOverTheSea) {
  // The pit's zone lies under the gap between Road (ends at x 40, 3 m up)
  // and Road2 (starts at x 45 on the level).
  Object& inland = build(kCourse, 7);
  Object* wall = inland.find_child("Pit/PitWall");
  ASSERT_NE(wall, nullptr);
  auto* shown = wall->get_component<engine::MeshRenderer>();
  ASSERT_NE(shown, nullptr);
  // The mesh bounds are in the wall's own space, so both corners are moved into world space before
  // they are compared with the banks. This works corner by corner because nothing here is rotated.
  const engine::Vec3 low = wall->transform_point(shown->mesh->bounds_min);
  const engine::Vec3 high = wall->transform_point(shown->mesh->bounds_max);
  EXPECT_FLOAT_EQ(low.x, 40.0f);
  EXPECT_FLOAT_EQ(high.x, 45.0f);
  // Road ends 3 m up and Road2 starts at 0, so the wall rises to 3, the greater of the two.
  EXPECT_FLOAT_EQ(high.y, 3.0f);  // it meets the higher bank's edge
  EXPECT_FLOAT_EQ(high.z, 2.0f);  // behind the lane, at the banks' back face
  EXPECT_LT(low.y, -10.0f);       // and goes down into the dark

  // A coast level's gaps are open water.
  Object& coast = build(kCourse, 31);
  // The first level is still in the scene, so the search starts from the coast level's own root
  // and cannot find the inland wall.
  EXPECT_EQ(coast.find_child("Pit/PitWall"), nullptr);
}

TEST_F(LevelBuilder, AProfileBelowTheSceneryFloorRunsAlongABankOfEarth) {
  const char* text = R"({"format": 1, "objects": [
    {"name": "Start", "kind": "marker", "position": [0, 1, 0]},
    {"name": "High", "kind": "ground", "points": [[-5, 0], [30, 0]]},
    {"name": "Low", "kind": "ground", "position": [40, -6, 0], "points": [[0, 0], [20, 0]]},
    {"name": "Finish", "kind": "trigger", "tag": "Finish", "position": [55, -3, 0]}]})";
  Object& inland = build(text, 7);
  // High runs at height 0, which is not below the scenery floor, so it needs no bank. It shows
  // that the bank depends on each profile and is not given to all ground in the level.
  EXPECT_EQ(inland.find_child("High/Cutting"), nullptr);
  Object* bank = inland.find_child("Low/Cutting");
  ASSERT_NE(bank, nullptr);
  const auto* mesh = bank->get_component<engine::MeshRenderer>()->mesh.get();
  const engine::Vec3 low = bank->transform_point(mesh->bounds_min);
  const engine::Vec3 high = bank->transform_point(mesh->bounds_max);
  // Low stands at x 40 and its points run from 0 to 20, so the bank must cover 40 to 60, the full
  // length of the profile.
  EXPECT_FLOAT_EQ(low.x, 40.0f);
  EXPECT_FLOAT_EQ(high.x, 60.0f);
  EXPECT_FLOAT_EQ(low.y, -6.0f);                           // from the course's top
  EXPECT_FLOAT_EQ(high.y, content::looks::kSceneryFloor);  // up to the floor
  EXPECT_GT(low.z, 2.0f);                                  // behind the lane
  // The coast has no floor there, only the sea.
  Object& coast = build(text, 31);
  EXPECT_EQ(coast.find_child("Low/Cutting"), nullptr);
}

TEST_F(LevelBuilder, BoxesOfLeavesAndBarkShowARoundTreeFillingTheirBoxes) {
  Object& level = build(R"({"format": 1, "objects": [
    {"name": "Start", "kind": "marker", "position": [0, 1, 0]},
    {"name": "Road", "kind": "ground", "points": [[-5, 0], [60, 0]]},
    {"name": "Crown", "kind": "box", "position": [10, 4, 7], "size": [2.6, 2, 3], "material": "leaves"},
    {"name": "Trunk", "kind": "box", "position": [10, 1.5, 7], "size": [0.5, 3, 0.5], "material": "bark"},
    {"name": "Crate", "kind": "box", "position": [20, 1, 7], "size": [2.6, 2, 3], "material": "crate"},
    {"name": "Finish", "kind": "trigger", "tag": "Finish", "position": [50, 1, 0]}]})");
  // The crate is the same size as the crown but of another material, so it serves as the measure
  // of what a plain box looks like.
  const auto* crate = level.find_child("Crate")->get_component<engine::MeshRenderer>();
  ASSERT_NE(crate, nullptr);
  const struct {
    const char* name;
    engine::Vec3 size;
    float slack;  // how far the drawn size may stray: a crown swells and dips
  } cases[] = {{"Crown", {2.6f, 2.0f, 3.0f}, 0.3f}, {"Trunk", {0.5f, 3.0f, 0.5f}, 0.01f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Object& o = *level.find_child(c.name);
    const auto* shown = o.get_component<engine::MeshRenderer>();
    ASSERT_NE(shown, nullptr);
    // Vertex count stands in for roundness: a mesh that is still a block would have about as many
    // vertices as the crate.
    EXPECT_GT(shown->mesh->vertices.size(), 2 * crate->mesh->vertices.size()) << "round, not a block";
    const engine::Vec3 size = shown->mesh->bounds_max - shown->mesh->bounds_min;
    // The slack is a share of the size on each axis. The crown's 2.6 m width may stray by 0.78 m,
    // while the trunk's 3 m height may stray by only 0.03 m.
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(size[axis], c.size[axis], c.size[axis] * c.slack) << axis;
    // What collides stays the box the file says.
    const auto* collider = o.get_component<engine::BoxCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->size, c.size);
  }
  // The new shape must not change the look: the material is still the palette's entry for the name
  // in the file.
  EXPECT_EQ(level.find_child("Crown")->get_component<engine::MeshRenderer>()->material,
            content::level_material("leaves"));
  EXPECT_EQ(level.find_child("Trunk")->get_component<engine::MeshRenderer>()->material,
            content::level_material("bark"));
}

TEST_F(LevelBuilder, TheFinishBannerHangsOverTheRiderAndUnderTheHeadsUpDisplay) {
  // The finish stands on ground 2 m up, its zone centred 1 m above that.
  Object& level = build(R"({"format": 1, "objects": [
    {"name": "Start", "kind": "marker", "position": [0, 3, 0]},
    {"name": "Road", "kind": "ground", "points": [[-5, 2], [60, 2]]},
    {"name": "Finish", "kind": "trigger", "tag": "Finish", "position": [40, 3, 0]}]})");
  Object* banner = level.find_child("Finish/Banner");
  ASSERT_NE(banner, nullptr);
  const auto* mesh = banner->get_component<engine::MeshRenderer>()->mesh.get();
  // Taking off the ground's 2 m turns world height into height above the road, which is what the
  // limits below are given in. With the ground at 0, a banner that ignored the ground's height
  // could pass unnoticed.
  const float bottom = banner->transform_point(mesh->bounds_min).y - 2.0f;
  const float top = banner->transform_point(mesh->bounds_max).y - 2.0f;
  EXPECT_GT(bottom, 2.2f) << "clear of the rider's head";
  EXPECT_LT(top, 3.8f) << "below the top of the ride camera's view, where the timer is";
  // The lane reaches 2 m to each side of z 0 and the camera looks from negative z, so anything
  // beyond -2 is in front of the lane.
  EXPECT_LT(banner->position().z, -2.0f) << "on the camera's side of the lane";
}

TEST_F(LevelBuilder, CheckpointsCarryWhatTheRideExpects) {
  Object& level = build(kCourse);
  Object& cp = *level.find_child("CP1");
  EXPECT_EQ(cp.tag(), content::kCheckpointTag);
  EXPECT_NE(cp.get_component<CheckPointController>(), nullptr);
  auto* trigger = cp.get_component<engine::BoxCollider>();
  ASSERT_NE(trigger, nullptr);
  EXPECT_TRUE(trigger->is_trigger);
  EXPECT_GT(trigger->center.y, 0.0f);  // the volume stands on the checkpoint's place
  auto* chime = cp.get_component<engine::AudioSource>();
  ASSERT_NE(chime, nullptr);
  // The source starts disabled because it plays as soon as it is enabled. If it were enabled in
  // the template, every checkpoint would ring when the level is placed.
  EXPECT_FALSE(chime->enabled());
  EXPECT_TRUE(chime->play_on_enable);
  EXPECT_EQ(chime->clip, content::checkpoint_chime());
  // Child 0 lights up when reached, child 1 shows until then; the file's
  // own children come after the built ones.
  EXPECT_EQ(child_names(cp), (std::vector<std::string>{"Lit", "Unlit", "Pole", "Sign"}));
  EXPECT_FALSE(cp.child(0)->active_self());
  EXPECT_TRUE(cp.child(1)->active_self());

  // Enabling the source, as the checkpoint does when reached, rings it.
  chime->set_enabled(true);
  // The count covers the whole life of this world, so exactly 1 also proves that building the
  // level made no sound.
  EXPECT_EQ(world->audio().times_played("checkpoint_chime"), 1);
}

TEST_F(LevelBuilder, ScriptedPiecesWaitForTheRider) {
  Object& level = build(kCourse);

  Object& mill = *level.find_child("Mill");
  EXPECT_EQ(mill.tag(), "AnimationOn");
  EXPECT_TRUE(mill.get_component<engine::BoxCollider>()->is_trigger);
  // Unlike a checkpoint, an animated piece puts nothing before the file's children, so Blade is
  // child 0 and Tower child 1.
  Object& blade = *mill.child(0);
  EXPECT_EQ(blade.name(), "Blade");
  auto* animation = blade.get_component<engine::Animation>();
  ASSERT_NE(animation, nullptr);
  EXPECT_FALSE(animation->enabled());
  EXPECT_EQ(animation->motion, engine::AnimationMotion::rotate);
  ASSERT_NE(blade.get_component<engine::RigidBody>(), nullptr);
  // A kinematic body is moved by the animation and not by forces, so the blade can push the bike
  // without being pushed off its path.
  EXPECT_TRUE(blade.get_component<engine::RigidBody>()->is_kinematic());
  EXPECT_EQ(mill.child(1)->get_component<engine::RigidBody>(), nullptr);  // the tower stands

  // Nothing moves until the animation is enabled; then the blade turns.
  const engine::Quat rest = blade.local_rotation();
  world.frames(30);
  EXPECT_EQ(blade.local_rotation(), rest);
  animation->set_enabled(true);
  world.frames(60);
  // Multiplying by the inverse of the rest pose leaves only the turn made since then. At 45
  // degrees a second, 60 frames make one second and so 45 degrees; the tolerance of 1 degree
  // allows for a frame's difference at the start or end.
  EXPECT_NEAR(glm::degrees(glm::angle(glm::inverse(rest) * blade.local_rotation())), 45.0f, 1.0f);

  Object& fall = *level.find_child("RockFall");
  EXPECT_EQ(fall.tag(), "RigidOn");
  auto* rock = fall.child(0)->get_component<engine::RigidBody>();
  ASSERT_NE(rock, nullptr);
  // The rock hangs in place as long as its body is kinematic. Its mass of 50 is already set, so
  // releasing it needs no other change.
  EXPECT_TRUE(rock->is_kinematic());
  EXPECT_FLOAT_EQ(rock->mass, 50.0f);

  Object& paper = *level.find_child("Paper");
  EXPECT_EQ(paper.tag(), "DestroyObject");
  EXPECT_TRUE(paper.get_component<engine::BoxCollider>()->is_trigger);
  // Paper is a trigger like Pit but is meant to be seen, so it has a renderer of its own.
  EXPECT_NE(paper.get_component<engine::MeshRenderer>(), nullptr);
}

// Every level knows where its course ends: behind the rear end of its
// ground or under its lowest top, unless the file says otherwise.
TEST_F(LevelBuilder, EveryLevelHasBoundsFromItsGroundOrItsOwn) {
  Object& level = build(kCourse);
  Object* bounds = level.find_child("CourseBounds");
  ASSERT_NE(bounds, nullptr);
  EXPECT_NE(bounds->get_component<CourseBounds>(), nullptr);
  // The object's position carries both limits: x is how far back the course goes, and y how far
  // down. Road starts at x -5 and the lowest ground top is 0, so y is just the margin below that.
  EXPECT_EQ(bounds->position(), engine::Vec3(-5.0f, -content::kBelowLowestGround, 0.0f)) << "Road's rear end, its top";

  // A piece lower down and further back, turned and nested, moves them.
  auto read = content::parse_level(R"({"format": 1, "objects": [
    {"name": "Start", "kind": "marker"}, {"kind": "trigger", "tag": "Finish"},
    {"kind": "ground", "position": [100, 0, 0], "points": [[0, 0], [50, 0]]},
    {"kind": "marker", "position": [-30, -6, 0], "children": [
      {"kind": "box", "size": [2, 2, 2], "rotation": [0, 0, 45]}]}]})",
                                   "b.json");
  ASSERT_TRUE(read) << read.error;
  // The limits are worked out from the parsed level alone, with no template or scene.
  const content::CourseEdge edge = content::course_bounds(*read.level);
  // A 2 m square turned by 45 degrees reaches half its diagonal, the square root of 2 or about
  // 1.41 m, from its centre. The box is centred on its parent at (-30, -6), so its rear is at
  // about -31.41.
  EXPECT_NEAR(edge.back, -30.0f - std::sqrt(2.0f), 1e-4f);
  // The box's top is at about -6 + 1.41 = -4.59, lower than the other ground's top at 0, so it
  // sets the bottom. Using the box's underside or its unturned size would give a different number.
  EXPECT_NEAR(edge.bottom, -6.0f + std::sqrt(2.0f) - content::kBelowLowestGround, 1e-4f);

  // The two limits are optional separately: a file can give one and leave the other out. Each
  // given value must be used exactly as it stands, with no margin added.
  read.level->bounds = {.back = -200.0f, .bottom = std::nullopt};
  EXPECT_EQ(content::course_bounds(*read.level).back, -200.0f);
  read.level->bounds = {.back = std::nullopt, .bottom = -50.0f};
  EXPECT_EQ(content::course_bounds(*read.level).bottom, -50.0f);
}

TEST_F(LevelBuilder, InstancesArePlacedWhereAsked) {
  const auto read = content::parse_level(kCourse, "builder.json");
  ASSERT_TRUE(read);
  const auto recipe = content::build_level_template(*read.level, 3);
  Object& a = world->scene().instantiate(recipe, engine::Vec3(0.0f), engine::identity_rotation());
  Object& b = world->scene().instantiate(recipe, engine::Vec3(100.0f, 0.0f, 0.0f), engine::identity_rotation());
  // Exact comparison is fine here: the blade is at x 60 + 2 = 62 in the first instance and 162 in
  // the second, and floats hold such whole numbers exactly.
  EXPECT_EQ(a.find_child("Mill/Blade")->position() + engine::Vec3(100.0f, 0.0f, 0.0f),
            b.find_child("Mill/Blade")->position());
  // Two instances share their meshes: they were made once, with the template.
  EXPECT_EQ(a.find_child("Road/Turf")->get_component<engine::MeshRenderer>()->mesh,
            b.find_child("Road/Turf")->get_component<engine::MeshRenderer>()->mesh);
}

TEST_F(LevelBuilder, MissingAndBrokenFilesAreOneLineAndAnEmptyTemplate) {
  testing_support::TempDir dir;
  engine::Log& log = world->log();

  // Nothing has been written to the folder yet, so this takes the path for a missing file. The
  // caller gets an empty template to test, and the log says why.
  const auto missing = content::load_level_template(world.world(), 12, dir / "Level12.json");
  EXPECT_FALSE(missing);
  // Asserted so that the log is known to have a line before its last one is read.
  ASSERT_EQ(log.count(engine::LogLevel::error), 1u);
  EXPECT_EQ(log.lines().back().text, "level 12: no level file at " + (dir / "Level12.json").string());

  {
    // The inner block closes the stream, which puts the text on disk before the loader opens the
    // file.
    std::ofstream out(dir / "Level13.json");
    out << R"({"format": 1, "objects": [{"name": "Start", "kind": "marker", "size": [1, 1, 1]}]})";
  }
  const auto broken = content::load_level_template(world.world(), 13, dir / "Level13.json");
  EXPECT_FALSE(broken);
  // The log is not cleared in between, so the total is 2: one line for the missing file and one
  // for this one.
  ASSERT_EQ(log.count(engine::LogLevel::error), 2u);
  // The message leads to the exact place in the file, here the first object's size field, and
  // lists the fields a marker may have.
  EXPECT_EQ(log.lines().back().text, "level 13 not loaded: " + (dir / "Level13.json").string() +
                                         ": objects[0].size: unknown field for a marker (it has: name, kind, "
                                         "position, rotation, children, tag, notes)");
}

// Points MR_RESOURCES at a folder for one test.
class ResourceFolder {
 public:
  // The old value is copied into a string before setenv runs, because the pointer from getenv may
  // no longer be valid once the variable changes.
  explicit ResourceFolder(const std::filesystem::path& dir) {
    if (const char* old = std::getenv("MR_RESOURCES")) old_ = old;
    ::setenv("MR_RESOURCES", dir.c_str(), 1);
  }
  // Runs even when an assertion leaves the test early, so later tests in the same process see the
  // earlier setting. A variable that was unset or empty before ends up unset.
  ~ResourceFolder() {
    if (old_.empty()) {
      ::unsetenv("MR_RESOURCES");
    } else {
      ::setenv("MR_RESOURCES", old_.c_str(), 1);
    }
  }

 private:
  std::string old_;
};

TEST_F(LevelBuilder, ResourcesMakeLevelsByName) {
  // The guard has a name so that it lives to the end of the test; an unnamed one would restore the
  // variable at once. The variable takes the folder that holds the levels folder, hence the parent
  // path.
  const ResourceFolder shipped(std::filesystem::path(MR_SHIPPED_LEVELS).parent_path());
  EXPECT_EQ(content::level_file_path(16), std::filesystem::path(MR_SHIPPED_LEVELS) / "Level16.json");
  engine::Resources resources;
  resources.add_loader(content::level_loader(world.world()));
  const auto level = resources.load("Level16");
  ASSERT_TRUE(level);
  // What the loader returns is a template, not an instance, so the name has no "(Clone)".
  EXPECT_EQ(level.name(), "Level16");
  // Names that are not a level number are left to other loaders, quietly.
  for (const char* other : {"Level", "Level016", "Level1x", "MotoCS", "level1"})
    EXPECT_FALSE(resources.load(other)) << other;
  // Checked before the failing load below, so that neither the good load nor the names passed over
  // can have logged an error.
  EXPECT_EQ(world->log().count(engine::LogLevel::error), 0u);
  EXPECT_FALSE(resources.load("Level999"));  // no such file: one line
  EXPECT_EQ(world->log().count(engine::LogLevel::error), 1u);
}

TEST_F(LevelBuilder, ShippedLevelsLoadAndHaveACompleteCourse) {
  for (const int number : {1, 16, 31}) {
    SCOPED_TRACE(number);
    const auto file = std::filesystem::path(MR_SHIPPED_LEVELS) / ("Level" + std::to_string(number) + ".json");
    const auto recipe = content::load_level_template(world.world(), number, file);
    // The last log line is read only if the assertion fails, when the loader has written the
    // reason there.
    ASSERT_TRUE(recipe) << world->log().lines().back().text;
    Object& level = world->scene().instantiate(recipe, engine::Vec3(0.0f), engine::identity_rotation());
    engine::Scene& scene = world->scene();
    Object* start = level.find_child("Start");
    ASSERT_NE(start, nullptr);
    // This counts finishes in the whole scene, so it relies on the previous level having been
    // removed at the end of the loop.
    ASSERT_EQ(scene.find_all_with_tag("Finish").size(), 1u);
    Object* finish = scene.find_with_tag("Finish");
    EXPECT_GT(finish->position().x - start->position().x, 250.0f);
    EXPECT_FALSE(level.get_components_in_children<CheckPointController>().empty());
    // The first level of each mode teaches with signs by the track.
    std::size_t signs = 0;
    // A sign is recognised by its child named Face, and each direct child of the level counts at
    // most once.
    for (const Object* o : level.children()) signs += o->find_child("Face") != nullptr ? 1 : 0;
    EXPECT_GE(signs, 1u);
    // Something to ride on right under the start: the profile that spans
    // it lies at most 1.5 m below.
    const auto read = content::read_level_file(file);
    ASSERT_TRUE(read);
    bool ground_below_start = false;
    for (const auto& o : read.level->objects) {
      if (o.kind != content::LevelKind::ground) continue;
      const auto& p = o.points;
      for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        // The start's x is moved into the ground object's space, where the points are given. Only
        // top-level ground is searched, and its rotation plays no part.
        const float x = start->position().x - o.position.x;
        if (x < p[i].x || x > p[i + 1].x) continue;
        // Height on the straight line between two points. On a slope from (20, 0) to (30, 3), x 25
        // is halfway and gives 1.5.
        const float y = o.position.y + p[i].y + (p[i + 1].y - p[i].y) * (x - p[i].x) / (p[i + 1].x - p[i].x);
        // One fitting piece is enough, so a start with several profiles above or far below it
        // still passes. The ground must be strictly below the start, by less than 1.5 m.
        ground_below_start |= start->position().y > y && start->position().y - y < 1.5f;
      }
    }
    EXPECT_TRUE(ground_below_start);
    // Clears the scene and runs a frame before the next level is placed. Without this the next
    // pass would find two finishes.
    scene.destroy(level);
    world.frames(1);
  }
}

}  // namespace
