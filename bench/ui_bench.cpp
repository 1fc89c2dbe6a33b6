// UI figures: laying out a canvas of about 300 elements and filling the
// overlay from it (what the UI costs every frame), the same with labels
// that change every frame (a running timer re-measures its text), a
// hit-test through the whole tree, and the simulated ad network's part of a
// frame: with two test banners up, and with nothing shown.
#include "app/backends.h"
#include "platform/log.h"
#include "platform/sim_ads/sim_ads.h"
#include "platform/sim_ads/sim_consent.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "platform/world.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

namespace {

using engine::Object;
using engine::Vec2;

// 20 rows of a level-select screen: a backdrop, five buttons with labels,
// four text labels (one of them wrapped): 15 objects a row, 300 in all.
struct Screen {
  Screen() {
    world.log().set_echo(false);
    app::install_backends(world, app::BackendOptions{.headless = true});
    // A window's renderer takes the overlay every frame; the headless one
    // skips it unless asked, and here it is what is measured.
    world.renderer().set_collect_overlay(true);
    engine::Scene& scene = world.scene();
    Object& canvas = scene.create("Canvas");
    canvas.add_component<engine::UiCanvas>();
    canvas.add_component<engine::UiRect>();
    for (int row = 0; row < 20; ++row) {
      Object& back = scene.create(fmt::format("Row{}", row), &canvas);
      back.add_component<engine::UiRect>().place({0.5f, 0.0f}, {1200, 34}, {0, 2.0f + 36.0f * static_cast<float>(row)});
      back.add_component<engine::UiImage>().color = {0.1f, 0.1f, 0.15f, 0.8f};
      back.add_component<engine::UiCanvasGroup>().alpha = 0.9f;
      for (int b = 0; b < 5; ++b) {
        Object& button = scene.create(fmt::format("Level{}", row * 5 + b + 1), &back);
        button.add_component<engine::UiRect>().place({0, 0.5f}, {110, 30}, {10.0f + 120.0f * static_cast<float>(b), 0});
        button.add_component<engine::UiImage>();
        button.add_component<engine::UiButton>();
        Object& text = scene.create("Text", &button);
        text.add_component<engine::UiRect>().stretch();
        auto& t = text.add_component<engine::UiText>();
        t.text = fmt::format("{}", row * 5 + b + 1);
        t.font_size = 20;
        t.color = {0, 0, 0, 1};
      }
      for (int l = 0; l < 4; ++l) {
        Object& label = scene.create(fmt::format("Label{}", l), &back);
        label.add_component<engine::UiRect>().place({0, 0.5f}, {140, 30}, {620.0f + 145.0f * static_cast<float>(l), 0});
        auto& t = label.add_component<engine::UiText>();
        t.text = l == 3 ? "Best time 01:23.45 on this level" : fmt::format("Best {:02}:{:02}.{:02}", row, l, 45);
        t.font_size = 18;
        t.wrap = l == 3;
        t.shadow = {0, 0, 0, 0.5f};
        labels.push_back(&t);
      }
    }
    world.run_frame();  // reads the fonts and fills the atlas once
  }
  engine::World world;
  std::vector<engine::UiText*> labels;
};

void BM_UiLayoutAndOverlay_300Elements(benchmark::State& state) {
  Screen s;
  engine::Ui& ui = s.world.ui();
  engine::Renderer& renderer = s.world.renderer();
  for (auto _ : state) {
    renderer.frame_begin();  // clears the overlay, as every frame does
    ui.frame_late();
    benchmark::DoNotOptimize(renderer.overlay().quads.data());
  }
  state.counters["quads"] = static_cast<double>(ui.quads_drawn());
}
BENCHMARK(BM_UiLayoutAndOverlay_300Elements)->Unit(benchmark::kMicrosecond);

void BM_UiLayoutAndOverlay_300Elements_80LabelsChanging(benchmark::State& state) {
  Screen s;
  engine::Ui& ui = s.world.ui();
  engine::Renderer& renderer = s.world.renderer();
  int tick = 0;
  for (auto _ : state) {
    ++tick;
    for (std::size_t i = 0; i < s.labels.size(); ++i) {
      s.labels[i]->text =
          fmt::format("{:02}:{:02}.{:02}", tick / 6000 % 60, tick / 100 % 60, (tick + static_cast<int>(i)) % 100);
    }
    renderer.frame_begin();
    ui.frame_late();
    benchmark::DoNotOptimize(renderer.overlay().quads.data());
  }
}
BENCHMARK(BM_UiLayoutAndOverlay_300Elements_80LabelsChanging)->Unit(benchmark::kMicrosecond);

void BM_UiLayoutOnly_300Elements(benchmark::State& state) {
  Screen s;
  engine::Ui& ui = s.world.ui();
  for (auto _ : state) ui.layout();
}
BENCHMARK(BM_UiLayoutOnly_300Elements)->Unit(benchmark::kMicrosecond);

void BM_UiHitTest_300Elements(benchmark::State& state) {
  Screen s;
  engine::Ui& ui = s.world.ui();
  ui.layout();
  float y = 0;
  for (auto _ : state) {
    y = y > 700 ? 0 : y + 7;
    benchmark::DoNotOptimize(ui.hit_test(Vec2(300, y)));
  }
}
BENCHMARK(BM_UiHitTest_300Elements)->Unit(benchmark::kNanosecond);

// A world with the ad network and two banners on screen, a standard one at
// the top and a medium rectangle at the bottom left (or none).
struct BannerScreen {
  explicit BannerScreen(bool banners) {
    world.log().set_echo(false);
    world.set_store(std::make_unique<engine::Store>(std::make_unique<engine::MemoryStoreFile>(), world.log()));
    world.store().set_string(engine::SimConsent::kStoreKey, engine::SimConsent::kAccepted);
    app::install_backends(world, app::BackendOptions{.headless = true});
    world.renderer().set_collect_overlay(true);
    ads = world.find<engine::SimAds>();
    if (banners) {
      const std::string unit = engine::test_unit_id(engine::AdFormat::banner);
      views.push_back(ads->create_banner(unit, engine::BannerSize::banner(), engine::BannerPosition::top));
      views.push_back(
          ads->create_banner(unit, engine::BannerSize::medium_rectangle(), engine::BannerPosition::bottom_left));
      for (auto& v : views) v->load({});
    }
    for (int i = 0; i < 120; ++i) world.run_frame();  // loaded, shown, the font's glyphs made
  }
  engine::World world;
  engine::SimAds* ads = nullptr;
  std::vector<std::unique_ptr<engine::BannerView>> views;
};

// The UI's layout and overlay of a frame in which two banners are up.
void BM_UiLayoutAndOverlay_TwoBannersUp(benchmark::State& state) {
  BannerScreen s(true);
  engine::Ui& ui = s.world.ui();
  engine::Renderer& renderer = s.world.renderer();
  for (auto _ : state) {
    renderer.frame_begin();
    ui.frame_late();
    benchmark::DoNotOptimize(renderer.overlay().quads.data());
  }
  state.counters["quads"] = static_cast<double>(ui.quads_drawn());
  state.counters["textures_made"] = s.ads->textures_made();
}
BENCHMARK(BM_UiLayoutAndOverlay_TwoBannersUp)->Unit(benchmark::kMicrosecond);

// The network's own work in a frame (its two frame hooks): with two
// banners up, and with nothing shown.
void AdNetworkFrame(benchmark::State& state, bool banners) {
  BannerScreen s(banners);
  for (auto _ : state) {
    s.ads->frame_begin();
    s.ads->frame_end();
  }
}
void BM_AdNetworkFrame_TwoBannersUp(benchmark::State& state) { AdNetworkFrame(state, true); }
void BM_AdNetworkFrame_NothingShown(benchmark::State& state) { AdNetworkFrame(state, false); }
BENCHMARK(BM_AdNetworkFrame_TwoBannersUp)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_AdNetworkFrame_NothingShown)->Unit(benchmark::kNanosecond);

// A whole headless frame of an empty game, with two banners up and without.
void WholeFrame(benchmark::State& state, bool banners) {
  BannerScreen s(banners);
  for (auto _ : state) s.world.run_frame();
}
void BM_WholeFrame_TwoBannersUp(benchmark::State& state) { WholeFrame(state, true); }
void BM_WholeFrame_NoAds(benchmark::State& state) { WholeFrame(state, false); }
BENCHMARK(BM_WholeFrame_TwoBannersUp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeFrame_NoAds)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
