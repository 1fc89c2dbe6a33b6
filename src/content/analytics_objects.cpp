#include "content/analytics_objects.h"

#include "analytics/att_permission_request.h"
#include "analytics/fire_base_initializer.h"
#include "analytics/firebase_analytics_handler.h"
#include "analytics/firebase_remote_config_handler.h"
#include "analytics/game_analytics_initializer.h"

namespace content {

void add_analytics_objects(engine::Scene& scene) {
  // One batch: every creation hook runs after the whole tree exists, so the
  // initializer keeps a root that already holds the handler.
  engine::Scene::Batch batch(scene);
  engine::Object& firebase = scene.create("FireBaseInitializer");
  firebase.add_component<FireBaseInitializer>();
  scene.create("FirebaseAnalyticsHandler", &firebase).add_component<FirebaseAnalyticsHandler>();
  scene.create("FirebaseRemoteConfigHandler", &firebase).add_component<FirebaseRemoteConfigHandler>();

  engine::Object& game_analytics = scene.create("GameAnalyticsInitializer");
  game_analytics.add_component<GameAnalyticsInitializer>();
  game_analytics.add_component<AttPermissionRequest>();
}

}  // namespace content
