// Physics figures: one fixed step of a riding bike (and of a crashed one,
// its ragdoll thrown) among 300 static colliders, and a whole headless ride
// of the test course.
#include "app/backends.h"
#include "content/bike.h"
#include "content/test_course.h"
#include "platform/physics.h"
#include "platform/world.h"
#include "ride/motorcycle_controller.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

std::unique_ptr<engine::World> headless_world(float frame_time) {
  engine::WorldConfig config;
  config.frame_time = frame_time;
  auto world = std::make_unique<engine::World>(config);
  world->log().set_echo(false);
  world->set_store(std::make_unique<engine::Store>(std::make_unique<engine::MemoryStoreFile>(), world->log()));
  app::install_backends(*world, app::BackendOptions{});
  return world;
}

// A bike on a road of 300 static boxes, 2 m each, ridden at full throttle.
struct Road {
  std::unique_ptr<engine::World> world = headless_world(engine::Time::kFixedStep);
  Motorcycle_Controller* bike = nullptr;

  Road() {
    engine::Scene& scene = world->scene();
    for (int i = 0; i < 300; ++i) {
      engine::Object& slab = scene.create("Road" + std::to_string(i));
      slab.set_position({-10.0f + 2.0f * static_cast<float>(i), -0.5f, 0});
      slab.set_tag("Ground");
      slab.add_component<engine::BoxCollider>().size = {2.0f, 1.0f, 6.0f};
    }
    scene.instantiate(content::bike_template(), {0, 0, 0}, engine::identity_rotation());
    bike = Motorcycle_Controller::Instance.get();
    world->run_frame();
    bike->UnFreezeWheels();
  }
  // The engine's work for one fixed step: the components' physics hooks,
  // then the world's step with its contact calls.
  void step() {
    bike->accelerate = true;
    world->time().set_in_fixed_step(true);
    world->scene().run_fixed_updates();
    world->physics().physics_step(engine::Time::kFixedStep);
    world->time().set_in_fixed_step(false);
  }
  // Back to the start of the road before it runs out.
  void rewind_if_far() {
    const float ridden = bike->body->position().x;
    if (ridden < 500.0f) return;
    engine::Object& root = bike->object();
    root.set_position(root.position() - engine::Vec3(ridden, 0, 0));
  }
};

void BM_PhysicsStep_RidingBike_300StaticColliders(benchmark::State& state) {
  Road road;
  for (int i = 0; i < 100; ++i) road.step();  // up to speed
  int since_check = 0;
  for (auto _ : state) {
    road.step();
    if (++since_check == 500) {
      state.PauseTiming();
      road.rewind_if_far();
      since_check = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_PhysicsStep_RidingBike_300StaticColliders)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// The first second after a crash at speed, while bike and rider tumble
// (50 steps an iteration); per_step is the time of one of them.
void BM_PhysicsStep_CrashedBikeAndThrownRagdoll_300StaticColliders(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto road = std::make_unique<Road>();
    for (int i = 0; i < 100; ++i) road->step();
    road->bike->Crashed();
    state.ResumeTiming();
    for (int i = 0; i < 50; ++i) road->step();
    state.PauseTiming();
    road.reset();
    state.ResumeTiming();
  }
  state.counters["per_step"] = benchmark::Counter(50.0 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsStep_CrashedBikeAndThrownRagdoll_300StaticColliders)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Sixty seconds of the test course at 60 frames a second (3,000 physics
// steps with the controller), throttle held: the ramp, the gap, the bomb and
// the ragdoll coming to rest. The counter is how many times faster than real
// time it runs.
void BM_HeadlessRide_TestCourse_60s(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto world = headless_world(1.0f / 60.0f);
    world->scene().set_scene_list({content::test_course()});
    world->scene().load_now(content::kTestCourse);
    state.ResumeTiming();
    for (int frame = 0; frame < 3600; ++frame) {
      if (Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get()) bike->accelerate = true;
      world->run_frame();
    }
    benchmark::DoNotOptimize(world->physics().steps());
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  state.counters["times_real_time"] =
      benchmark::Counter(60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessRide_TestCourse_60s)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
