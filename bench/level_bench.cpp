// Level figures: Level1 from its file to a built course in a headless world
// (read and validate, make the template with its meshes, instantiate, one
// frame so the physics world takes the colliders in), the reader alone, and
// a frame of a ride on Level40 and on Level40 made 16 times longer (its
// pieces repeated along the way): the cost should follow the bike, not the
// level.
#include "app/backends.h"
#include "content/bike.h"
#include "content/level_builder.h"
#include "content/level_format.h"
#include "platform/mesh.h"
#include "platform/world.h"
#include "ride/motorcycle_controller.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kLevel1 = std::filesystem::path(MR_SHIPPED_LEVELS) / "Level1.json";

// Places a built level in `world`, runs the frame in which physics takes its
// colliders in (timed), then clears it away again outside the timing.
void place_and_clear(engine::World& world, const engine::ObjectTemplate& recipe, benchmark::State& state) {
  engine::Object& level = world.scene().instantiate(recipe, engine::Vec3(0.0f), engine::identity_rotation());
  world.run_frame();
  state.PauseTiming();
  world.scene().destroy(level);
  world.run_frame();
  state.ResumeTiming();
}

void BM_BuildLevel1FromFile(benchmark::State& state) {
  engine::World world;
  world.log().set_echo(false);
  app::install_backends(world, app::BackendOptions{.headless = true});
  const int number = static_cast<int>(state.range(0));
  const auto file = std::filesystem::path(MR_SHIPPED_LEVELS) / ("Level" + std::to_string(number) + ".json");
  for (auto _ : state) {
    const engine::ObjectTemplate recipe = content::load_level_template(world, number, file);
    if (!recipe) {
      state.SkipWithError("Level1 did not load");
      break;
    }
    place_and_clear(world, recipe, state);
  }
}
BENCHMARK(BM_BuildLevel1FromFile)
    ->ArgName("level")
    ->Arg(1)
    ->Arg(12)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ReadLevel1(benchmark::State& state) {
  std::ifstream in(kLevel1);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string json = text.str();
  for (auto _ : state) {
    auto result = content::parse_level(json, "Level1.json");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_ReadLevel1)->Unit(benchmark::kMicrosecond);

const std::filesystem::path kLevel40 = std::filesystem::path(MR_SHIPPED_LEVELS) / "Level40.json";

// Level40 with its pieces repeated `copies` times, each copy further along
// by the level's length, half of them before the start; one start, one
// finish (the last copy's), the checkpoints of the start's copy only. Built
// from the level as read, since sixteen copies reach further than a level
// file may (10 km either side).
content::LevelData repeated_level40(const content::LevelData& level, int copies) {
  float length = 0.0f;
  for (const content::LevelObject& o : level.objects) {
    length = std::max(length, o.position.x);
    for (const engine::Vec2& p : o.points) length = std::max(length, p.x);
  }
  content::LevelData out = level;
  out.objects.clear();
  for (int k = -copies / 2; k < copies - copies / 2; ++k) {
    const float shift = static_cast<float>(k) * (length + 10.0f);
    for (content::LevelObject o : level.objects) {
      if (k != 0 && (o.kind == content::LevelKind::marker || o.kind == content::LevelKind::checkpoint)) continue;
      if (k + 1 < copies - copies / 2 && o.tag == "Finish") continue;
      if (k != 0) o.name += "_" + std::to_string(k + copies);
      // A ground profile is placed by its points, everything else by its position.
      if (o.points.empty()) {
        o.position.x += shift;
      } else {
        for (engine::Vec2& p : o.points) p.x += shift;
      }
      out.objects.push_back(std::move(o));
    }
  }
  return out;
}

// Frames of one fixed step each, the bike riding the first stretch of the
// course under throttle (put back to the start before it leaves it), with
// every component of the level at work.
void BM_RideFrame_Level40(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  engine::WorldConfig config;
  config.frame_time = engine::Time::kFixedStep;
  engine::World world(config);
  world.log().set_echo(false);
  world.set_store(std::make_unique<engine::Store>(std::make_unique<engine::MemoryStoreFile>(), world.log()));
  app::install_backends(world, app::BackendOptions{.headless = true});
  const content::LevelReadResult read = content::read_level_file(kLevel40);
  if (!read) {
    state.SkipWithError(read.error.c_str());
    return;
  }
  const engine::ObjectTemplate recipe =
      content::build_level_template(copies == 1 ? *read.level : repeated_level40(*read.level, copies), 40);
  world.scene().instantiate(recipe, engine::Vec3(0.0f), engine::identity_rotation());
  world.scene().instantiate(content::bike_template(), {0, 1, 0}, engine::identity_rotation());
  Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get();
  world.run_frame();
  bike->UnFreezeWheels();
  // Past the start, where everything that waits for the rider settles.
  for (int i = 0; i < 100; ++i) world.run_frame();
  for (auto _ : state) {
    bike->accelerate = true;
    world.run_frame();
    state.PauseTiming();
    if (bike->body->position().x > 60.0f || !bike->isControllable) {
      engine::Object& root = bike->object();
      root.set_position(root.position() - engine::Vec3(bike->body->position().x, 0, 0));
    }
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(world.scene().object_count());
}
BENCHMARK(BM_RideFrame_Level40)->ArgName("copies")->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);

// The worst ground profile a level can hold: the most points, in tiny x
// steps, each corner turning a right angle and rounded finely enough that
// no two curves meet: its surface has as many points as ground_surface
// leaves (kMaxGroundSurfacePoints; uncapped, 24 a corner).
std::vector<engine::Vec2> worst_ground_points() {
  std::vector<engine::Vec2> points;
  for (std::size_t k = 0; k < content::kMaxGroundPoints; ++k)
    points.emplace_back(0.01f * static_cast<float>(k), k % 2 ? 0.01f : 0.0f);
  return points;
}
constexpr float kWorstRound = 0.003f;

void BM_FillWorstGroundOutline(benchmark::State& state) {
  const auto outline = content::ground_outline(worst_ground_points(), -2.0f, kWorstRound);
  for (auto _ : state) benchmark::DoNotOptimize(engine::fill_polygon(outline));
  state.counters["points"] = static_cast<double>(outline.size());
}
BENCHMARK(BM_FillWorstGroundOutline)->Unit(benchmark::kMillisecond);

// A jagged outline of `n` points, as a ground of tiny steps made before the
// outline had its cap (25554 points took ear clipping 224 s): the fill's
// time should grow as n log n.
void BM_FillJaggedOutline(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  std::vector<engine::Vec2> outline = {{0, -5}, {0.001f * static_cast<float>(n - 1), -5}};
  for (int k = n - 3; k >= 0; --k) outline.emplace_back(0.001f * static_cast<float>(k), k % 2 ? 1.0f : 0.0f);
  for (auto _ : state) benchmark::DoNotOptimize(engine::fill_polygon(outline));
}
BENCHMARK(BM_FillJaggedOutline)->Arg(4096)->Arg(25554)->Unit(benchmark::kMillisecond);

// The largest level the format allows, as the budget has it: the most
// objects, the most ground surface points (in the worst profile), the
// most loose bodies at their largest, and kinematic pieces and triggers up
// to their cap, read, built and placed in a headless world.
std::string largest_valid_level() {
  using json = nlohmann::json;
  json objects = json::array();
  objects.push_back({{"name", "Start"}, {"kind", "marker"}, {"position", {0, 1, 0}}});
  objects.push_back({{"name", "Finish"}, {"kind", "trigger"}, {"tag", "Finish"}, {"position", {900, 3, 0}}});
  // One worst profile fills the level's whole budget of surface points.
  json points = json::array();
  for (engine::Vec2 p : worst_ground_points()) points.push_back({p.x, p.y});
  objects.push_back({{"kind", "ground"}, {"round", kWorstRound}, {"points", points}});
  for (std::size_t i = 0; i < content::kMaxLooseBodies; ++i) {
    objects.push_back({{"kind", "box"},
                       {"position", {11.0 * static_cast<double>(i), 20, 0}},
                       {"size", {10, 10, 10}},
                       {"physics", {{"body", "dynamic"}}}});
  }
  constexpr std::size_t kTriggers = 99;  // and the finish
  for (std::size_t i = 0; i < kTriggers; ++i)
    objects.push_back({{"kind", "trigger"}, {"position", {5.0 * static_cast<double>(i), -40, 0}}});
  for (std::size_t i = 0; i < content::kMaxKinematicTriggerPairs / (kTriggers + 1); ++i) {
    objects.push_back({{"kind", "box"},
                       {"position", {5.0 * static_cast<double>(i), 60, 0}},
                       {"animation", {{"motion", "rotate"}, {"autostart", true}}}});
  }
  for (std::size_t i = objects.size(); i < content::kMaxLevelObjects; ++i)
    objects.push_back({{"kind", "box"}, {"position", {0.2 * static_cast<double>(i), -20, 0}}});
  return json{{"format", 1}, {"objects", objects}}.dump();
}

void BM_ReadLargestValidLevel(benchmark::State& state) {
  const std::string text = largest_valid_level();
  for (auto _ : state) benchmark::DoNotOptimize(content::parse_level(text, "largest.json"));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadLargestValidLevel)->Unit(benchmark::kMillisecond);

// Building alone, from the level as read: the template with its meshes and
// colliders' shapes, the objects placed, and one frame for physics to take
// them in.
void BM_BuildLargestValidLevel(benchmark::State& state) {
  engine::World world;
  world.log().set_echo(false);
  app::install_backends(world, app::BackendOptions{.headless = true});
  const content::LevelReadResult read = content::parse_level(largest_valid_level(), "largest.json");
  if (!read) {
    state.SkipWithError(read.error.c_str());
    return;
  }
  for (auto _ : state) {
    const engine::ObjectTemplate recipe = content::build_level_template(*read.level, 1);
    place_and_clear(world, recipe, state);
  }
}
BENCHMARK(BM_BuildLargestValidLevel)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
