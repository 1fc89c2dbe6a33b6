// Engine core figures: a frame over a busy scene, resuming many waiting
// sequences, and one store write made durable.
#include "platform/log.h"
#include "platform/sequence.h"
#include "platform/sqlite/sqlite_store.h"
#include "platform/world.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

namespace {

// Costs the frame a clock read and an addition, and leaves the object's transform alone.
struct Spin : engine::Component {
  float angle = 0;
  void update() override { angle += time().delta(); }
};
// Writes the transform in every update, a small step from wherever the object stands, so the
// position is new each time.
struct Drift : engine::Component {
  void update() override { object().set_local_position(object().local_position() + engine::Vec3(0.001f, 0, 0)); }
};
struct Tick : engine::Component {
  int steps = 0;
  void fixed_update() override { ++steps; }
  // Reading steps here keeps the increments made in fixed_update from being optimised away.
  void late_update() override { benchmark::DoNotOptimize(steps); }
};

void BM_HeadlessFrame_1000Objects_3Components(benchmark::State& state) {
  engine::World world;
  world.log().set_echo(false);
  for (int i = 0; i < 1000; ++i) {
    engine::Object& o = world.scene().create("o" + std::to_string(i));
    o.add_component<Spin>();
    o.add_component<Drift>();
    o.add_component<Tick>();
  }
  // One untimed frame first, so that work done only once for new components stays out of the
  // figure.
  world.run_frame();
  for (auto _ : state) world.run_frame();
}
BENCHMARK(BM_HeadlessFrame_1000Objects_3Components)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

struct Waiter : engine::Component {
  long resumed = 0;
  // Never finishes: each resume adds one and suspends again, so the same sequences are still
  // waiting at the next frame.
  engine::Sequence loop() {
    for (;;) {
      co_await engine::next_frame();
      ++resumed;
    }
  }
};

void BM_Resume_1000WaitingSequences(benchmark::State& state) {
  engine::World world;
  auto& owner = world.scene().create("owner").add_component<Waiter>();
  // All 1000 share one owner and one counter, so an iteration that resumes each once adds 1000 to
  // resumed.
  for (int i = 0; i < 1000; ++i) owner.start_sequence("w", owner.loop());
  std::uint64_t frame = 1;
  for (auto _ : state) {
    // Drives the sequences directly instead of through run_frame, so the rest of a frame is not
    // timed. The number must move on for next_frame: the first iteration passes 2, then 3.
    world.sequences().begin_frame(++frame, 0.0, 0.0);
    world.sequences().resume_due();
  }
  benchmark::DoNotOptimize(owner.resumed);
}
BENCHMARK(BM_Resume_1000WaitingSequences)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_StoreSetAndSave(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / ("mr-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    // The inner block destroys the store, then the log, before the folder is removed below.
    engine::Log log;
    engine::Store store(engine::open_sqlite_store(dir / "store.db", log), log);
    std::int32_t i = 0;
    for (auto _ : state) {
      // A new value each time (1, 2, 3), so no save finds the value unchanged.
      store.set_int("levelMax", ++i);
      store.save();
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreSetAndSave)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
