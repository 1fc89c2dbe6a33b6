// A game world in a real window, with the GL renderer and the audio the game
// would use, for window, screenshot and input tests and for the render
// benchmark. Needs a display (the Xvfb that scripts/test starts). Set
// MR_TEST_LOG=1 to see the world's log.
#pragma once

#include "platform/audio.h"
#include "platform/gl/gl_renderer.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/sdl/sdl_window.h"
#include "platform/windowed/windowed_backends.h"
#include "platform/world.h"

#include <cstdlib>
#include <memory>

namespace testing_support {

/// True when there is a display to open windows on.
inline bool display_available() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

class WindowedWorld {
 public:
  /// A window at 1280x720 without vsync, with the backends the game
  /// installs, keeping its frames for read_last_frame(); check ok() before use.
  explicit WindowedWorld(bool gles = false, engine::WorldConfig config = {}) : world_(config) {
    prepare();
    ok_ = engine::install_windowed_backends(
        world_,
        engine::WindowedBackendOptions{.window = {.gles = gles, .vsync = false}, .renderer = {.keep_frames = true}});
  }

  /// The same with chosen renderer settings (and silent audio).
  WindowedWorld(bool gles, const engine::GlRendererSettings& settings) : world_(engine::WorldConfig{}) {
    prepare();
    auto window = engine::SdlWindow::open(world_, engine::WindowSettings{.gles = gles, .vsync = false});
    if (!window) return;
    engine::Window& w = world_.install_service<engine::Window>(std::move(window));
    world_.install_service<engine::ParticleSystem>(std::make_unique<engine::ParticleSystem>(world_));
    world_.install_service<engine::AudioSystem>(std::make_unique<engine::AudioSystem>(world_));
    auto renderer = engine::GlRenderer::create(world_, w, settings);
    ok_ = renderer != nullptr;
    if (renderer) world_.install_service<engine::Renderer>(std::move(renderer));
  }

  /// The backends started (false: the log says why).
  bool ok() const { return ok_; }
  engine::World& world() { return world_; }
  engine::World* operator->() { return &world_; }
  engine::SdlWindow& window() { return *static_cast<engine::SdlWindow*>(world_.window()); }
  engine::GlRenderer& renderer() { return dynamic_cast<engine::GlRenderer&>(world_.renderer()); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world_.run_frame();
  }

 private:
  void prepare() {
    world_.log().set_echo(std::getenv("MR_TEST_LOG") != nullptr);
    world_.set_store(std::make_unique<engine::Store>(std::make_unique<engine::MemoryStoreFile>(), world_.log()));
  }

  engine::World world_;
  bool ok_ = false;
};

}  // namespace testing_support
