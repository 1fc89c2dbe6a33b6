/*
 * Starts the world's GameAnalytics service, straight away or from the permission callback, and
 * does nothing in a world without one.
 */
#include "analytics/game_analytics_initializer.h"

#include "platform/device.h"
#include "platform/world.h"

void GameAnalyticsInitializer::start() {
  engine::GameAnalytics* service = world().find<engine::GameAnalytics>();
  if (!service) return;
  if (device().platform() == engine::Platform::iphone) {
    service->request_tracking_authorization(*this);
  } else {
    service->initialize();
  }
}

void GameAnalyticsInitializer::on_tracking_permission(engine::TrackingAuthorization) {
  // Found again here, as start keeps no pointer to it.
  if (engine::GameAnalytics* service = world().find<engine::GameAnalytics>()) service->initialize();
}
