// Level loading figures: Level1 from its file to a built course in a
// headless world (read and validate, make the template with its meshes,
// instantiate, one frame so the physics world takes the colliders in), and
// the reader alone.
#include "app/backends.h"
#include "content/level_builder.h"
#include "content/level_format.h"
#include "platform/world.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

const std::filesystem::path kLevel1 = std::filesystem::path(MR_SHIPPED_LEVELS) / "Level1.json";

void BM_BuildLevel1FromFile(benchmark::State& state) {
  engine::World world;
  world.log().set_echo(false);
  app::install_backends(world, app::BackendOptions{.headless = true});
  for (auto _ : state) {
    const engine::ObjectTemplate recipe = content::load_level_template(world, 1, kLevel1);
    if (!recipe) {
      state.SkipWithError("Level1 did not load");
      break;
    }
    engine::Object& level = world.scene().instantiate(recipe, engine::Vec3(0.0f), engine::identity_rotation());
    world.run_frame();
    state.PauseTiming();
    world.scene().destroy(level);
    world.run_frame();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildLevel1FromFile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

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

}  // namespace

BENCHMARK_MAIN();
