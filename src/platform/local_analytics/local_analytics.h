// Installs the desktop analytics services into a world: one record,
// analytics.db in the world's data folder (in memory when it has none),
// shared by the local Firebase Analytics and the local GameAnalytics.
#pragma once

#include "platform/local_analytics/local_firebase_analytics.h"
#include "platform/local_analytics/local_game_analytics.h"

#include <filesystem>
#include <memory>

namespace engine {

class World;

/// How the local services behave where the real ones depend on the device.
struct LocalAnalyticsSettings {
  LocalFirebaseAnalytics::Settings firebase{};
  LocalGameAnalytics::Settings game_analytics{};
};

/// The record's file name inside the data folder.
inline constexpr const char* kAnalyticsRecordFile = "analytics.db";

/// The two installed services; both are owned by the world.
struct LocalAnalytics {
  LocalFirebaseAnalytics& firebase;
  LocalGameAnalytics& game_analytics;
};

/// Opens the record and installs both services into `world`, on the world's
/// main-thread queue and real clock.
LocalAnalytics install_local_analytics(World& world, const LocalAnalyticsSettings& settings = {});

}  // namespace engine
