// Replays: how big a replay is per minute of riding, what the ghost costs a
// frame (its poses sampled while recording, against riding the best ride
// again in a second physics world), how fast a replay is verified, and what
// recording costs a frame.
//
// The rides are the demo rider's, recorded by the game itself (the Game
// scene headless, as `moto-ridge --level N --autopilot`), on a fixed clock
// of 60 frames a second and on a clock that jitters like a desktop's.
#include "app/backends.h"
#include "app/direct_ride.h"
#include "content/resources.h"
#include "content/scenes.h"
#include "game_flow/ghost_rider.h"
#include "game_flow/menu_manager.h"
#include "game_flow/replay_stage.h"
#include "platform/store.h"
#include "replay/replay.h"
#include "ride/motorcycle_controller.h"
#include "support/headless_world.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>

namespace {

using Ride = std::shared_ptr<const replay::Replay>;

// The demo rider's ride of `level` to its win screen, as the game recorded
// it; `jitter` seconds of noise on each frame's 1/60 s (0: a fixed clock).
Ride record(int level, float jitter = 0.0f) {
  // No ads: a full-screen ad would hold the game still until closed.
  engine::HeadlessBackendOptions backends;
  backends.ads.fill = 0.0;
  testing_support::HeadlessWorld hw({}, backends);
  engine::World& world = hw.world();
  content::register_resources(world);
  world.scene().set_scene_list(content::scene_list());
  std::mt19937 random(static_cast<unsigned>(level));
  std::normal_distribution<float> noise(0.0f, jitter);
  if (jitter > 0.0f) world.set_frame_clock([&] { return 1.0f / 60.0f + noise(random); });
  app::add_autopilot(world);
  app::start_level(world, level);
  for (int i = 0; i < 60 * 300; ++i) {
    world.run_frame();
    if (MenuManager::Instance && MenuManager::Instance->last_ride()) return MenuManager::Instance->last_ride();
  }
  return nullptr;
}

// The rides, recorded once for every benchmark.
const std::map<int, Ride>& rides() {
  static const std::map<int, Ride> all = [] {
    std::map<int, Ride> r;
    for (int level : {1, 10, 22, 35}) r[level] = record(level);
    return r;
  }();
  return all;
}

double recorded_seconds(const replay::Replay& r) {
  double s = 0.0;
  for (const replay::FrameRun& run : r.frames) s += static_cast<double>(run.count) * run.seconds;
  return s;
}

// A world of its own with a stage riding `ride` again.
struct StageWorld {
  testing_support::HeadlessWorld hw;
  ReplayStage* stage = nullptr;
  explicit StageWorld(const Ride& ride) {
    content::register_resources(hw.world());
    stage = &hw->scene().create("ReplayStage").add_component<ReplayStage>();
    stage->ride = ride;
  }
};

// --- Size ---------------------------------------------------------------------

void report_size(benchmark::State& state, const Ride& ride) {
  if (!ride) {
    state.SkipWithError("the ride did not end with a win");
    return;
  }
  replay::Replay inputs = *ride;
  inputs.ghost.clear();
  const double minutes = recorded_seconds(*ride) / 60.0;
  std::size_t whole = 0, inputs_only = 0;
  for (auto _ : state) {
    whole = replay::encode(*ride).size();
    inputs_only = replay::encode(inputs).size();
    benchmark::DoNotOptimize(whole);
  }
  state.counters["bytes_per_minute"] = static_cast<double>(whole) / minutes;
  state.counters["inputs_bytes_per_minute"] = static_cast<double>(inputs_only) / minutes;
  state.counters["ghost_bytes_per_minute"] = static_cast<double>(whole - inputs_only) / minutes;
  state.counters["ride_seconds"] = recorded_seconds(*ride);
  state.counters["file_bytes"] = static_cast<double>(whole);
}

void BM_Replay_SizeFixedClock(benchmark::State& state) {
  report_size(state, rides().at(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_Replay_SizeFixedClock)->Arg(1)->Arg(10)->Arg(22)->Arg(35)->Iterations(1);

// A desktop's measured clock: every frame's seconds differ a little.
void BM_Replay_SizeMeasuredClock(benchmark::State& state) {
  static const Ride ride = record(10, 0.0003f);
  report_size(state, ride);
}
BENCHMARK(BM_Replay_SizeMeasuredClock)->Iterations(1);

// --- The ghost ---------------------------------------------------------------------

// The ghost as the game shows it: its poses for the timer each frame, from
// the samples kept with the best ride.
void BM_Ghost_FromSampledPoses(benchmark::State& state) {
  const Ride ride = rides().at(10);
  if (!ride) {
    state.SkipWithError("the ride did not end with a win");
    return;
  }
  testing_support::HeadlessWorld hw;
  content::register_resources(hw.world());
  engine::Object& bike =
      hw->scene().instantiate(hw->resources().load("MotoCS"), engine::Vec3(0.0f), engine::identity_rotation());
  engine::Object& ghost_object = hw->scene().create("Ghost");
  auto& ghost = ghost_object.add_component<GhostRider>();
  ghost.ride = ride;
  float timer = ride->ghost.front().time;
  ghost.timer = [&timer] { return timer; };
  ghost.copy_looks(*bike.get_component<Motorcycle_Controller>());
  for (auto _ : state) {
    timer += 1.0f / 60.0f;
    if (timer > ride->ghost.back().time) timer = ride->ghost.front().time;
    ghost.late_update();
  }
  state.counters["pieces"] = static_cast<double>(ghost.pieces());
}
BENCHMARK(BM_Ghost_FromSampledPoses)->Unit(benchmark::kMicrosecond);

// The ghost if it were the best ride ridden again beside the ride: a second
// world's frame, with its physics, each frame.
void BM_Ghost_ResimulatedInASecondWorld(benchmark::State& state) {
  const Ride ride = rides().at(10);
  if (!ride) {
    state.SkipWithError("the ride did not end with a win");
    return;
  }
  auto world = std::make_unique<StageWorld>(ride);
  for (auto _ : state) {
    if (world->stage->ended()) {
      state.PauseTiming();
      world = std::make_unique<StageWorld>(ride);
      state.ResumeTiming();
    }
    world->hw.frames(1);
  }
}
BENCHMARK(BM_Ghost_ResimulatedInASecondWorld)->Unit(benchmark::kMicrosecond);

// --- Verifying -----------------------------------------------------------------------

// `moto-ridge --verify-replay`: a world of its own, the level and bike
// built, the ride ridden to its end as fast as it goes.
void BM_Replay_Verify(benchmark::State& state) {
  const Ride ride = rides().at(static_cast<int>(state.range(0)));
  if (!ride) {
    state.SkipWithError("the ride did not end with a win");
    return;
  }
  double ride_seconds = 0.0;
  for (auto _ : state) {
    StageWorld world(ride);
    for (std::uint32_t i = 0; i < ride->frame_count() + 10 && !world.stage->ended(); ++i) world.hw.frames(1);
    if (!world.stage->result().verified()) state.SkipWithError("the ride did not verify");
    ride_seconds += recorded_seconds(*ride);
  }
  state.counters["ride_seconds_per_wall_second"] = benchmark::Counter(ride_seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Replay_Verify)->Arg(1)->Arg(10)->Arg(22)->Arg(35)->Unit(benchmark::kMillisecond);

// --- Recording -------------------------------------------------------------------------

// What a ride's recording costs a frame: a frame's report and the
// controls of its steps, a change every few steps, a ghost sample every
// third frame.
void BM_Recorder_Frame(benchmark::State& state) {
  testing_support::HeadlessWorld hw;
  content::register_resources(hw.world());
  engine::Object& bike =
      hw->scene().instantiate(hw->resources().load("MotoCS"), engine::Vec3(0.0f), engine::identity_rotation());
  RideRecorder recorder;
  recorder.begin(hw.world(), RideRecorder::Start{1, "", "", "", 0.0f}, *bike.get_component<Motorcycle_Controller>());
  float timer = 0.0f;
  std::uint8_t bits = 1;
  int frames = 0;
  for (auto _ : state) {
    // The world's clocks move on as a frame would move them, untimed.
    hw.frames(1);
    const auto begin = std::chrono::steady_clock::now();
    if (++frames % 7 == 0) bits ^= 4;
    recorder.step(ride::BikeControls{bits});
    timer += 1.0f / 60.0f;
    recorder.frame(1.0f / 60.0f, true, timer);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - begin;
    state.SetIterationTime(spent.count());
  }
}
BENCHMARK(BM_Recorder_Frame)->Unit(benchmark::kNanosecond)->UseManualTime()->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();
