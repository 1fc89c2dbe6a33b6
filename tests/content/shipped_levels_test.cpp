// Every level the game ships, 1 to 40: its file is there and valid, it builds
// into a course a ride can use (a start just above the ground, one finish
// line ahead of it, two to five checkpoints on the way, each standing on the
// ground a resumed ride drops onto), it is as long as a level of the game is
// meant to be, and it has its medal targets.
#include "content/level_builder.h"
#include "content/level_format.h"
#include "game_flow/medals.h"

#include "platform/physics.h"
#include "ride/checkpoint_controller.h"
#include "support/headless_world.h"
#include "support/polygon_fill_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::Object;

std::filesystem::path shipped_file(int number) {
  return std::filesystem::path(MR_SHIPPED_LEVELS) / ("Level" + std::to_string(number) + ".json");
}

class ShippedLevel : public testing::TestWithParam<int> {
 protected:
  // The height of the solid course under (x, y), within `reach` metres.
  std::optional<float> ground_below(engine::Vec3 at, float reach) {
    const auto hit = world->physics().raycast(at, {0.0f, -1.0f, 0.0f}, reach);
    if (!hit) return std::nullopt;
    return hit->point.y;
  }

  testing_support::HeadlessWorld world;
};

TEST_P(ShippedLevel, ValidatesAndBuildsACompleteCourse) {
  const int number = GetParam();
  const auto file = shipped_file(number);
  ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
  const content::LevelReadResult read = content::read_level_file(file);
  ASSERT_TRUE(read) << read.error;

  const engine::ObjectTemplate recipe = content::load_level_template(world.world(), number, file);
  ASSERT_TRUE(recipe);
  Object& level = world->scene().instantiate(recipe, engine::Vec3(0.0f), engine::identity_rotation());
  world.frames(1);
  engine::Scene& scene = world->scene();

  Object* start = level.find_child("Start");
  ASSERT_NE(start, nullptr);
  const auto finishes = scene.find_all_with_tag("Finish");
  ASSERT_EQ(finishes.size(), 1u);
  const engine::Vec3 from = start->position();
  const engine::Vec3 to = finishes.front()->position();

  // 300 to 1700 m from the start to the finish line: 20 s to 90 s of riding.
  EXPECT_GE(to.x - from.x, 300.0f);
  EXPECT_LE(to.x - from.x, 1700.0f);

  // The stars are earned against the level's own targets.
  const auto* medals = level.get_component<LevelMedals>();
  ASSERT_NE(medals, nullptr) << "no medal targets";
  EXPECT_LT(medals->targets.three_stars, medals->targets.two_stars);

  // The bike is placed at the start and falls onto the course.
  const auto under_start = ground_below(from, 3.0f);
  ASSERT_TRUE(under_start.has_value()) << "nothing to ride on under the start";
  EXPECT_LT(from.y - *under_start, 1.5f);

  // Two to five checkpoints on the way (the longer the level, the more), in
  // their own places; a resumed ride drops from 2 m above one, so each
  // stands on the ground.
  const auto checkpoints = level.get_components_in_children<CheckPointController>();
  EXPECT_GE(checkpoints.size(), 2u);
  EXPECT_LE(checkpoints.size(), 5u);
  std::vector<std::string> names;
  for (const CheckPointController* cp : checkpoints) {
    const Object& o = cp->object();
    SCOPED_TRACE(o.name());
    names.push_back(o.name());
    EXPECT_GT(o.position().x, from.x + 30.0f);
    EXPECT_LT(o.position().x, to.x - 30.0f);
    const auto under = ground_below(o.position() + engine::Vec3(0.0f, 2.0f, 0.0f), 3.0f);
    ASSERT_TRUE(under.has_value()) << "a resumed ride would fall from here";
    EXPECT_NEAR(*under, o.position().y, 0.2f);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

// Every ground profile's faces cover its outline exactly as they did: the
// fill uses the outline's own points and its area, and the level stays far
// inside its budget.
TEST_P(ShippedLevel, GroundFacesCoverTheirOutlinesAndTheBudgetHasRoom) {
  const content::LevelReadResult read = content::read_level_file(shipped_file(GetParam()));
  ASSERT_TRUE(read) << read.error;
  for (const content::LevelObject& o : read.level->objects) {
    if (o.kind != content::LevelKind::ground) continue;
    SCOPED_TRACE(o.field);
    const auto outline = content::ground_outline(o.points, o.bottom, o.round);
    const engine::PolygonFill fill = engine::fill_polygon(outline);
    EXPECT_EQ(fill.points, outline);
    testing_support::expect_fill_covers(outline, fill);
  }
  const content::LevelBudgetUse& use = read.level->budget;
  EXPECT_LE(use.loose_bodies * 3, content::kMaxLooseBodies);
  EXPECT_LE(use.start_overlaps * 4, content::kMaxStartOverlaps);
  EXPECT_LE(use.surface_points * 2, content::kMaxGroundSurfacePoints);
  EXPECT_LE(use.kinematic_trigger_pairs * 10, content::kMaxKinematicTriggerPairs);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, testing::Range(1, 41),
                         [](const testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

}  // namespace
