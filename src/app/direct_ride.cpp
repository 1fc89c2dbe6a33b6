#include "app/direct_ride.h"

#include "content/scenes.h"
#include "game_flow/menu_manager.h"
#include "platform/consent.h"
#include "ride/demo_rider.h"

#include <memory>

namespace app {

void start_level(engine::World& world, int number, const content::SceneSettings& settings) {
  engine::Scene& scene = world.scene();
  {
    engine::Scene::Batch batch(scene);
    content::add_lasting_objects(scene, settings);
  }
  // The Game scene loads at the end of the first frame, as the first scene
  // would hand over: the objects that start then and are not kept (the
  // GameAnalytics start-up) have had their first frame. Its game manager
  // starts in the frame after; the level follows it. On a first run the
  // player answers the consent question first (the ad manager asks it at its
  // start too; one answer serves both), as on the way through the menus.
  engine::AdConsent* consent = world.find<engine::AdConsent>();
  if (!consent || consent->can_request_ads()) {
    scene.load("Game");
  } else {
    // Answered or not (a consent service that cannot be reached), the ride
    // goes on; the completion comes at the start of a frame.
    consent->gather([&world](std::optional<std::string>) { world.scene().load("Game"); });
  }
  auto pending = std::make_shared<bool>(true);
  world.add_frame_hook([pending, number] {
    MenuManager* manager = MenuManager::Instance.get();
    if (!*pending || !manager || !manager->is_active_and_enabled()) return;
    *pending = false;
    manager->StartLevel(number);
  });
}

void add_autopilot(engine::World& world) {
  engine::Object& pilot = world.scene().create("Autopilot");
  pilot.add_component<DemoRider>();
  world.scene().keep_across_loads(pilot);
}

}  // namespace app
