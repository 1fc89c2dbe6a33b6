// Frames of a representative course drawn in a real 1280x720 window (under
// Xvfb with Mesa's llvmpipe in CI), vsync off. Figures per frame: the median
// wall time, frames per second, and how much of it is the renderer's own CPU
// work (scene walk, culling, sorting, particle and overlay vertices) apart
// from the uploads and GL calls that include the driver.
//
//   render_bench                         the benchmarks
//   render_bench --screenshot FILE       a PNG of the measured scene, to see it
#include "app/ride_driver.h"
#include "content/test_course.h"
#include "support/demo_scene.h"
#include "support/windowed_world.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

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

}  // namespace

int main(int argc, char** argv) {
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
