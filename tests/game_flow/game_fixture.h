// The Game scene running headless, with the ad facade of the first scene,
// the real bike and small test levels built in code.
#pragma once

#include "ads/admob_manager.h"
#include "ads/ads_controller.h"
#include "content/ad_objects.h"
#include "content/game_scene.h"
#include "content/resources.h"
#include "content/scenes.h"
#include "game_flow/game_modes.h"
#include "game_flow/menu_manager.h"
#include "game_flow/screens.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/resources.h"
#include "platform/store.h"
#include "ride/checkpoint_controller.h"
#include "ride/start_controller.h"
#include "support/fake_ads.h"
#include "support/headless_world.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

/// A flat test level: ground from x = -20 to `length`, "Start" at x = 0,
/// checkpoints "CheckpointA" at x = 30 and "CheckpointB" at x = 60, and the
/// "Finish" trigger at x = `length` - 10.
inline engine::ObjectTemplate flat_level(int number, float length = 120.0f) {
  return engine::ObjectTemplate("Level" + std::to_string(number), [length](engine::Object& root) {
    engine::Scene& scene = root.scene();
    root.set_tag("Level");
    engine::Object& ground = scene.create("Ground", &root);
    ground.set_tag("Ground");
    ground.set_position({length / 2 - 10, -0.5f, 0});
    ground.add_component<engine::BoxCollider>().size = engine::Vec3(length + 20, 1, 8);
    engine::Object& start = scene.create("Start", &root);
    start.set_position({0, 1.0f, 0});
    start.add_component<StartController>();
    for (auto [name, x] : {std::pair{"CheckpointA", 30.0f}, std::pair{"CheckpointB", 60.0f}}) {
      engine::Object& cp = scene.create(name, &root);
      cp.set_tag("Checkpoint");  // an untagged volume would count as scenery the rider hits
      cp.set_position({x, 1.5f, 0});
      auto& trigger = cp.add_component<engine::BoxCollider>();
      trigger.is_trigger = true;
      trigger.size = engine::Vec3(1, 4, 8);
      cp.add_component<engine::AudioSource>().set_enabled(false);
      cp.add_component<CheckPointController>();
      scene.create("Lit", &cp).set_active(false);
      scene.create("Unlit", &cp);
    }
    engine::Object& finish = scene.create("FinishLine", &root);
    finish.set_tag("Finish");
    finish.set_position({length - 10, 2, 0});
    auto& trigger = finish.add_component<engine::BoxCollider>();
    trigger.is_trigger = true;
    trigger.size = engine::Vec3(1, 6, 8);
  });
}

/// The small test levels the game session rides instead of the game's own
/// files: 1, 2, 5, 6, 15, 16, 30, 31 and 40.
inline void add_test_levels(engine::World& w) {
  for (int n : {1, 2, 5, 6, 15, 16, 30, 31, 40}) w.resources().add(flat_level(n));
}

/// A headless game at the Game scene, with the ad objects of the first scene
/// over a recording ad network that answers nothing (so every interstitial
/// the game asks for is one load request). With a folder, its store is a
/// real file there (so a second session is a restart of the app).
class GameSession {
 public:
  explicit GameSession(const std::filesystem::path& data_dir = {})
      : hw(data_dir), network(install_fake_ads(hw.world())) {
    MenuManager::m1 = MenuManager::m2 = MenuManager::m3 = false;
    MenuManager::failcount = 0;
    MenuManager::skiplvlcount = 0;
    engine::World& w = world();
    content::register_resources(w);
    add_test_levels(w);
    w.scene().set_scene_list(content::scene_list());
    w.device().override_network(engine::NetworkReachability::via_local_area);
    AdmobManager::_isInitialized.reset();  // one per program: this test's world is a new program
    content::add_ad_objects(w.scene());
    w.scene().load_now("Game");
    hw.frames(1);
  }

  engine::World& world() { return hw.world(); }
  MenuManager& mm() { return *MenuManager::Instance; }
  AdsController& ads() { return *AdsController::Instance; }
  AdmobManager& manager() { return *ads()._admobManager; }
  /// Banner slot `slot` is wanted on screen (shown by the game, not hidden since).
  bool banner_wanted(int slot) { return manager()._bannerShowing.at(static_cast<std::size_t>(slot)); }
  /// Interstitials the game asked for so far (the start-up preload waits
  /// for an initialisation that never comes here).
  std::size_t interstitial_requests() const { return network.ads.interstitial_loads.size(); }
  engine::Store& store() { return world().store(); }

  /// Runs frames for `seconds` of game time.
  void run(double seconds) { hw.seconds(seconds); }
  /// Picks a mode's level and runs the loader to its end (about 10.5 s).
  void ride_level(int level) {
    MenuManager::select_mode(modes::mode_of_level(level));
    mm().LoadLevel(level);
    run_until_loaded();
  }
  /// Runs frames until no level loader runs (at most 20 s).
  void run_until_loaded() {
    for (int i = 0; i < 60 * 20 && mm().running_sequences("LoadLevelCoroutine") > 0; ++i) hw.frames(1);
  }
  std::string text(const engine::Ref<engine::UiText>& label) const { return label ? label->text : std::string(); }
  engine::Object* panel(screens::Screen screen) { return mm().panel(screen); }

  HeadlessWorld hw;
  FakeAdServices network;
};

class GameFixture : public testing::Test, public GameSession {};

}  // namespace testing_support
