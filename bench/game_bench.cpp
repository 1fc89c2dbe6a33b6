// The whole game headless: the Game scene with its canvas, the manager, the
// scenery and level 1 with the bike, ridden with the throttle held, without
// ads. The figure is game seconds per wall second ("x real time").
#include "app/direct_ride.h"
#include "content/resources.h"
#include "content/scenes.h"
#include "game_flow/menu_manager.h"
#include "ride/motorcycle_controller.h"
#include "support/headless_world.h"

#include <benchmark/benchmark.h>

namespace {

void BM_GameScene_RideLevel1(benchmark::State& state) {
  // No ads: the figure is the ride's (a full-screen ad would hold the game
  // still until someone closed it).
  engine::HeadlessBackendOptions backends;
  backends.ads.fill = 0.0;
  testing_support::HeadlessWorld hw({}, backends);
  engine::World& world = hw.world();
  content::register_resources(world);
  world.scene().set_scene_list(content::scene_list());
  app::start_level(world, 1);
  // Through the load screen and the count-down to "GO".
  hw.seconds(10.0);
  world.input().key_event(engine::Key::up, true);
  double game_seconds = 0.0;
  for (auto _ : state) {
    // One second of riding a time; a finished or crashed ride starts again.
    if (!Motorcycle_Controller::Instance || !Motorcycle_Controller::Instance->isControllable) {
      state.PauseTiming();
      MenuManager::Instance->PlayAgain();
      hw.seconds(10.0);
      world.input().key_event(engine::Key::up, true);
      state.ResumeTiming();
    }
    hw.seconds(1.0);
    game_seconds += 1.0;
  }
  state.counters["x_real_time"] = benchmark::Counter(game_seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameScene_RideLevel1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
