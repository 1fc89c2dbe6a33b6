// GameAnalyticsInitializer: starts GameAnalytics at its first frame. On the
// iPhone platform it first asks for app-tracking permission and starts
// GameAnalytics whatever the answer; elsewhere it starts it at once, with no
// prompt.
#pragma once

#include "platform/game_analytics.h"
#include "platform/scene.h"

class GameAnalyticsInitializer : public engine::Component, public engine::TrackingPermissionListener {
 public:
  // --- Engine hooks ------------------------------------------------------------
  void start() override;

  // --- Tracking-permission listener --------------------------------------------
  /// Any answer, a refusal included, starts GameAnalytics.
  void on_tracking_permission(engine::TrackingAuthorization answer) override;
};
