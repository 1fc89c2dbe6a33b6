// A headless game world for tests: the headless backends (no window, the
// null renderer and audio, the real physics and UI), and a store in memory
// (or in a folder, to test that values persist). The local analytics
// services record in memory unless the config names a data folder.
#pragma once

#include "platform/headless/headless_backends.h"
#include "platform/log.h"
#include "platform/sqlite/sqlite_store.h"
#include "platform/world.h"

#include <filesystem>
#include <memory>

namespace testing_support {

class HeadlessWorld {
 public:
  explicit HeadlessWorld(engine::WorldConfig config = {}, const engine::HeadlessBackendOptions& backends = {})
      : world_(std::move(config)) {
    world_.log().set_echo(false);
    world_.set_store(std::make_unique<engine::Store>(std::make_unique<engine::MemoryStoreFile>(), world_.log()));
    engine::install_headless_backends(world_, backends);
  }
  /// A world whose store is the file store.db in `data_dir` (in memory if
  /// the path is empty).
  explicit HeadlessWorld(const std::filesystem::path& data_dir) : world_(config_for(data_dir)) {
    world_.log().set_echo(false);
    auto file = data_dir.empty() ? std::unique_ptr<engine::StoreFile>(std::make_unique<engine::MemoryStoreFile>())
                                 : engine::open_sqlite_store(data_dir / "store.db", world_.log());
    world_.set_store(std::make_unique<engine::Store>(std::move(file), world_.log()));
    engine::install_headless_backends(world_);
  }

  engine::World& world() { return world_; }
  engine::World* operator->() { return &world_; }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world_.run_frame();
  }
  /// Runs frames until `seconds` of game time have passed. Game time can
  /// stand still (a full-screen ad holds it, or a time scale of 0): the wait
  /// then gives up after `s` + 60 seconds of real time, so that a test which
  /// waits behind an ad fails rather than hangs.
  void seconds(double s) {
    const double end = world_.time().time() + s - 1e-9;
    const double give_up = world_.time().real_time() + s + 60.0;
    while (world_.time().time() < end && world_.time().real_time() < give_up) world_.run_frame();
  }

 private:
  static engine::WorldConfig config_for(const std::filesystem::path& data_dir) {
    engine::WorldConfig config;
    config.data_dir = data_dir;
    return config;
  }
  engine::World world_;
};

}  // namespace testing_support
