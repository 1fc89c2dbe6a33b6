// The game manager's creation and start-up, and the helpers its parts share.
#include "game_flow/menu_manager.h"

#include "ads/ads_controller.h"
#include "analytics/firebase_analytics_handler.h"
#include "game_flow/progress.h"
#include "platform/device.h"
#include "platform/store.h"

#include <fmt/format.h>

#include <cmath>

void MenuManager::awake() { Instance = this; }

void MenuManager::start() {
  time().set_scale(1.0f);
  progress::seed_unlock_keys(store());
  start_named("FadeMusic", FadeMusic(true));
  _MotorCyclePrefab = _MotoPrefab;
  if (AdsController* ads = AdsController::Instance.get()) {
    ads->ShowBannerAd_Admob(0);
    ads->ShowBannerAd_Admob(1);
  }
  if (device().network() != engine::NetworkReachability::not_reachable) {
    if (FirebaseAnalyticsHandler* analytics = FirebaseAnalyticsHandler::Instance.get()) {
      analytics->LogFirebaseEvent("MainMenu");
    }
  }
}

engine::Object* MenuManager::panel(std::size_t index) const {
  engine::Object* root = canvas.get();
  return root ? root->child(index) : nullptr;
}

void MenuManager::start_named(std::string_view name, engine::Sequence sequence) {
  start_sequence(name, std::move(sequence));
}

std::string format_level_time(float seconds) {
  // Whole milliseconds, halves away from zero; hours are not shown.
  const long long ms = std::llround(static_cast<double>(seconds) * 1000.0);
  const long long minutes = (ms / 60000) % 60;
  const long long secs = (ms / 1000) % 60;
  const long long hundredths = (ms % 1000) / 10;
  return fmt::format("{:02}:{:02}:{:02}", minutes, secs, hundredths);
}

std::string format_distance(engine::Vec3 finish, engine::Vec3 player) {
  const double dx = static_cast<double>(finish.x) - static_cast<double>(player.x);
  const double dz = static_cast<double>(finish.z) - static_cast<double>(player.z);
  const double metres = std::nearbyint(std::sqrt(dx * dx + dz * dz));  // halves to even
  return fmt::format("Distance To Finish: {}m", static_cast<long long>(metres));
}
