// A headless game world for tests: the null window, renderer and audio, the
// real physics and UI, and a store in memory (or in a folder, to test that
// values persist). The local analytics services record in memory unless the
// config names a data folder.
#pragma once

#include "app/backends.h"
#include "platform/log.h"
#include "platform/world.h"

#include <filesystem>
#include <memory>

namespace testing_support {

class HeadlessWorld {
 public:
  explicit HeadlessWorld(engine::WorldConfig config = {}, app::BackendOptions backends = {})
      : world_(std::move(config)) {
    world_.log().set_echo(false);
    world_.set_store(std::make_unique<engine::Store>(std::make_unique<engine::MemoryStoreFile>(), world_.log()));
    backends.headless = true;
    app::install_backends(world_, backends);
  }

  engine::World& world() { return world_; }
  engine::World* operator->() { return &world_; }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world_.run_frame();
  }
  /// Runs frames until `seconds` of game time have passed.
  void seconds(double s) {
    const double end = world_.time().time() + s - 1e-9;
    while (world_.time().time() < end) world_.run_frame();
  }

 private:
  engine::World world_;
};

}  // namespace testing_support
