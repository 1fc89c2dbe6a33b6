// The analytics start-up objects of the app's first scene.
#pragma once

#include "platform/scene.h"

namespace content {

/// Adds, at the scene's root:
///   "FireBaseInitializer"  FireBaseInitializer; kept across scene loads, so
///     its children are there in every later scene:
///     "FirebaseAnalyticsHandler"     FirebaseAnalyticsHandler
///     "FirebaseRemoteConfigHandler"  FirebaseRemoteConfigHandler
///   "GameAnalyticsInitializer"  GameAnalyticsInitializer, AttPermissionRequest
void add_analytics_objects(engine::Scene& scene);

}  // namespace content
