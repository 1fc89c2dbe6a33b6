// Frames of a representative course drawn in a real 1280x720 window (under
// Xvfb with Mesa's llvmpipe in CI), vsync off. Figures per frame: the median
// wall time, frames per second, and how much of it is the renderer's own CPU
// work (scene walk, culling, sorting, particle and overlay vertices) apart
// from the uploads and GL calls that include the driver; and a best ride's
// ghost's share of a frame.
//
//   render_bench                         the benchmarks
//   render_bench --screenshot FILE       a PNG of the measured scene, to see it
//   render_bench --breakdown [LEVEL]     the Game scene's ride of a level (1 by
//                                        default) by the demo rider, per pass
#include "app/backends.h"
#include "app/direct_ride.h"
#include "app/ride_driver.h"
#include "content/resources.h"
#include "content/scenes.h"
#include "content/test_course.h"
#include "game_flow/ghost_rider.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "replay/replay.h"
#include "ride/motorcycle_controller.h"
#include "support/demo_scene.h"
#include "support/windowed_world.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include <sys/resource.h>

namespace {

using testing_support::WindowedWorld;

// Stands in for the UI: panels, buttons and a line of glyphs every frame.
class OverlayLoad : public engine::Component {
 public:
  engine::TextureRef atlas =
      engine::textures::checker("atlas", engine::Vec4(1.0f), engine::Vec4(1.0f, 1.0f, 1.0f, 0.0f), 512, 4);
  void late_update() override {
    auto& overlay = world().renderer().overlay();
    for (int i = 0; i < 6; ++i) {
      const float x = 40.0f + 200.0f * static_cast<float>(i);
      engine::OverlayQuad panel;
      panel.min = {x, 600.0f};
      panel.max = {x + 150.0f, 690.0f};
      panel.color = {0.1f, 0.1f, 0.1f, 0.6f};
      overlay.add(panel);
    }
    for (int i = 0; i < 60; ++i) {
      const float x = 40.0f + 18.0f * static_cast<float>(i);
      const float u = static_cast<float>(i % 16) / 16.0f;
      engine::OverlayQuad glyph;
      glyph.min = {x, 30.0f};
      glyph.max = {x + 16.0f, 58.0f};
      glyph.uv_min = {u, 0.0f};
      glyph.uv_max = {u + 1.0f / 16.0f, 0.1f};
      glyph.texture = atlas;
      overlay.add(glyph);
    }
  }
};

void build(WindowedWorld& w) {
  testing_support::build_demo_scene(w.world(), 150);
  w->scene().create("HUD").add_component<OverlayLoad>();
}

void BM_CourseFrame(benchmark::State& state) {
  if (!testing_support::display_available()) {
    state.SkipWithError("no display (run under Xvfb)");
    return;
  }
  // Arguments: OpenGL ES or not, samples per pixel, shadow-map size (-1:
  // what the renderer picks for the device).
  const engine::GlRendererSettings settings{.msaa_samples = static_cast<int>(state.range(1)),
                                            .shadow_resolution = static_cast<int>(state.range(2))};
  WindowedWorld w(state.range(0) == 1, settings);
  if (!w.ok()) {
    state.SkipWithError("the window did not open");
    return;
  }
  build(w);
  w.frames(30);
  std::vector<double> frame_ms;
  double prepare = 0.0, submit = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    w->run_frame();
    frame_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    prepare += w.renderer().stats().prepare_seconds * 1000.0;
    submit += w.renderer().stats().submit_seconds * 1000.0;
  }
  std::sort(frame_ms.begin(), frame_ms.end());
  const double median = frame_ms[frame_ms.size() / 2];
  const auto n = static_cast<double>(frame_ms.size());
  state.counters["median_ms"] = median;
  state.counters["fps"] = 1000.0 / median;
  state.counters["prepare_ms"] = prepare / n;
  state.counters["submit_ms"] = submit / n;
  state.counters["draws"] = w.renderer().stats().draw_calls;
  state.counters["casters"] = w.renderer().stats().shadow_casters;
  state.counters["triangles"] = static_cast<double>(w.renderer().stats().triangles);
  state.counters["msaa"] = w.renderer().msaa_samples();
  state.counters["shadow_map"] = w.renderer().shadow_resolution();
  state.SetLabel(state.range(0) == 1 ? "OpenGL ES 3.0" : "OpenGL 3.3 core");
}
BENCHMARK(BM_CourseFrame)
    ->ArgNames({"gles", "msaa", "shadow"})
    ->Args({0, -1, -1})
    ->Args({1, -1, -1})
    ->Args({0, 4, 2048})
    ->Args({0, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// The built-in test course with the bike and its rider riding it, physics,
// camera follow and exhaust included: a whole frame of the game.
void BM_TestCourseFrame(benchmark::State& state) {
  if (!testing_support::display_available()) {
    state.SkipWithError("no display (run under Xvfb)");
    return;
  }
  WindowedWorld w(state.range(0) == 1);
  if (!w.ok()) {
    state.SkipWithError("the window did not open");
    return;
  }
  w->scene().set_scene_list({content::test_course()});
  w->scene().load_now(content::kTestCourse);
  app::RideDriver ride(w.world(), app::RideSettings{.level = "test", .hold = {"accelerate"}, .seconds = std::nullopt});
  ride.attach();
  w.frames(30);
  std::vector<double> frame_ms;
  double prepare = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    w->run_frame();
    frame_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    prepare += w.renderer().stats().prepare_seconds * 1000.0;
  }
  std::sort(frame_ms.begin(), frame_ms.end());
  const double median = frame_ms[frame_ms.size() / 2];
  state.counters["median_ms"] = median;
  state.counters["fps"] = 1000.0 / median;
  state.counters["prepare_ms"] = prepare / static_cast<double>(frame_ms.size());
  state.counters["draws"] = w.renderer().stats().draw_calls;
  state.counters["casters"] = w.renderer().stats().shadow_casters;
  state.SetLabel(state.range(0) == 1 ? "OpenGL ES 3.0" : "OpenGL 3.3 core");
}
BENCHMARK(BM_TestCourseFrame)
    ->ArgName("gles")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(400);

// The ghost's share of a drawn frame: the test course ridden as above, and
// (ghost 1) the ghost of a best ride 2 m behind the bike, every see-through
// piece of it in view. Its one pose is set from the bike's before each
// frame, in both runs alike, as if it had been sampled there.
void BM_TestCourseFrameWithGhost(benchmark::State& state) {
  if (!testing_support::display_available()) {
    state.SkipWithError("no display (run under Xvfb)");
    return;
  }
  WindowedWorld w;
  if (!w.ok()) {
    state.SkipWithError("the window did not open");
    return;
  }
  w->scene().set_scene_list({content::test_course()});
  w->scene().load_now(content::kTestCourse);
  app::RideDriver ride(w.world(), app::RideSettings{.level = "test", .hold = {"accelerate"}, .seconds = std::nullopt});
  ride.attach();
  w.frames(2);
  Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get();
  if (!bike) {
    state.SkipWithError("the test course has no bike");
    return;
  }
  auto best = std::make_shared<replay::Replay>();
  best->ghost.resize(1);
  const engine::Ref<engine::RigidBody>* bodies[] = {&bike->body, &bike->frontFork, &bike->frontWheel, &bike->rearFork,
                                                    &bike->rearWheel};
  auto follow = [&] {
    for (std::size_t i = 0; i < replay::kGhostParts; ++i) {
      if (*bodies[i])
        best->ghost[0].parts[i] = {(*bodies[i])->position() - engine::Vec3(2.0f, 0.0f, 0.0f), (*bodies[i])->rotation()};
    }
  };
  follow();
  GhostRider* ghost = nullptr;
  if (state.range(0) == 1) {
    ghost = &w->scene().create("Ghost").add_component<GhostRider>();
    ghost->ride = best;
    ghost->timer = [] { return 0.0f; };
    ghost->copy_looks(*bike);
  }
  for (int i = 0; i < 28; ++i) {
    follow();
    w.frames(1);
  }
  std::vector<double> frame_ms;
  for (auto _ : state) {
    follow();
    const auto start = std::chrono::steady_clock::now();
    w->run_frame();
    frame_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(frame_ms.begin(), frame_ms.end());
  const double median = frame_ms[frame_ms.size() / 2];
  state.counters["median_ms"] = median;
  state.counters["fps"] = 1000.0 / median;
  state.counters["draws"] = w.renderer().stats().draw_calls;
  state.counters["pieces"] = ghost ? static_cast<double>(ghost->pieces()) : 0.0;
}
BENCHMARK(BM_TestCourseFrameWithGhost)
    ->ArgName("ghost")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(400);

// What the ride holds, by kind, in MB: what the renderer keeps on the GPU
// (in our process on a software rasteriser) and in memory, the sounds the
// scene's sources and the game keep, and the physics world.
void print_memory(engine::World& world, const engine::GlRenderer& renderer) {
  const engine::RenderMemory m = renderer.memory();
  std::set<const engine::AudioClip*> clips;
  std::size_t clip_bytes = 0;
  std::vector<engine::Object*> stack(world.scene().roots().begin(), world.scene().roots().end());
  while (!stack.empty()) {
    engine::Object* o = stack.back();
    stack.pop_back();
    for (engine::Object* child : o->children()) stack.push_back(child);
    for (const auto* source : o->get_components<engine::AudioSource>()) {
      for (const engine::ClipRef* clip : {&source->clip, &source->last_one_shot()}) {
        if (*clip && clips.insert(clip->get()).second) clip_bytes += (*clip)->samples.capacity() * 2;
      }
    }
  }
  constexpr double kMB = 1024.0 * 1024.0;
  struct Row {
    const char* kind;
    std::size_t bytes;
  };
  const Row rows[] = {
      {"textures (GPU, mipmaps)", m.textures},     {"textures (pixels kept)", m.cpu_textures},
      {"font atlases (GPU)", m.font_atlases},      {"meshes (GPU buffers)", m.meshes},
      {"meshes (vertices kept)", m.cpu_meshes},    {"shadow map", m.shadow_map},
      {"frame targets", m.frame_targets},          {"audio clips (sources)", clip_bytes},
      {"physics", world.physics().memory_bytes()},
  };
  std::printf("\nmemory by kind\n");
  std::size_t total = 0;
  for (const Row& r : rows) {
    std::printf("%-26s %8.2f MB\n", r.kind, static_cast<double>(r.bytes) / kMB);
    total += r.bytes;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%-26s %8.2f MB  (peak resident of the whole process: %.1f MB)\n", "all of the above",
              static_cast<double>(total) / kMB, static_cast<double>(usage.ru_maxrss) / 1024.0);
}

// The frame of the game as the player sees it, pass by pass: the Game scene
// riding a level with its HUD, the demo rider on the bike (no ads). Pixels are the
// samples each pass wrote, counted by occlusion queries (each frame waits for
// the GPU, so the frame times here are not the game's).
int breakdown(int level) {
  engine::World world{engine::WorldConfig{}};
  world.set_store(std::make_unique<engine::Store>(std::make_unique<engine::MemoryStoreFile>(), world.log()));
  // No ads and no consent panel: the frame of the ride itself.
  app::BackendOptions backends{.headless = false, .vsync = false, .count_pixels = true};
  backends.ads.fill = 0.0;
  backends.consent = engine::ConsentAnswer::accept;
  if (!app::install_backends(world, backends)) {
    std::fprintf(stderr, "render_bench: no window (run under Xvfb)\n");
    return 1;
  }
  world.scene().set_scene_list(content::scene_list());
  content::register_resources(world);
  app::add_autopilot(world);
  app::start_level(world, level);
  auto& renderer = dynamic_cast<engine::GlRenderer&>(world.renderer());
  constexpr int kSettle = 360;  // past the load screen and the countdown
  constexpr int kMeasured = 600;
  constexpr auto kPasses = static_cast<std::size_t>(engine::RenderPass::count);
  std::array<double, kPasses> draws{}, triangles{}, uploads{}, pixels{};
  std::array<bool, kPasses> counted{};
  for (int i = 0; i < kSettle; ++i) world.run_frame();
  for (int i = 0; i < kMeasured; ++i) {
    world.run_frame();
    for (std::size_t p = 0; p < kPasses; ++p) {
      const engine::PassStats& s = renderer.stats().passes[p];
      draws[p] += s.draw_calls;
      triangles[p] += static_cast<double>(s.triangles);
      uploads[p] += s.uploads;
      if (s.pixels >= 0) {
        pixels[p] += static_cast<double>(s.pixels);
        counted[p] = true;
      }
    }
  }
  const glm::ivec2 size = renderer.viewport();
  const double screen = static_cast<double>(size.x) * size.y;
  std::printf("frame breakdown: Level%d, demo rider, %dx%d, mean of %d frames\n", level, size.x, size.y, kMeasured);
  std::printf("%-12s %10s %12s %10s %14s %10s\n", "pass", "draws", "triangles", "uploads", "pixels", "screens");
  double total_pixels = 0.0;
  for (std::size_t p = 0; p < kPasses; ++p) {
    const double px = pixels[p] / kMeasured;
    // The shadow map is not the screen: its pixels are its own.
    if (counted[p] && p != static_cast<std::size_t>(engine::RenderPass::shadow)) total_pixels += px;
    std::printf("%-12s %10.1f %12.0f %10.2f %14.0f %10.2f\n",
                engine::render_pass_name(static_cast<engine::RenderPass>(p)), draws[p] / kMeasured,
                triangles[p] / kMeasured, uploads[p] / kMeasured, counted[p] ? px : -1.0,
                counted[p] ? px / screen : -1.0);
  }
  std::printf("%-12s %10s %12s %10s %14.0f %10.2f  (window pixels written, shadow map left out)\n", "all", "", "", "",
              total_pixels, total_pixels / screen);
  print_memory(world, renderer);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--breakdown") == 0) return breakdown(i + 1 < argc ? std::atoi(argv[i + 1]) : 1);
  }
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshot") != 0) continue;
    WindowedWorld w;
    if (!w.ok()) {
      std::fprintf(stderr, "render_bench: no window (run under Xvfb)\n");
      return 1;
    }
    build(w);
    w.frames(60);
    w.renderer().request_screenshot(argv[i + 1]);
    w.frames(1);
    return engine::write_png(argv[i + 1], w.renderer().read_last_frame()) ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
